#pragma once
// The route windows as the frame's registry offers them to the archive: the route editor behind a route's
// command 8 and a station's command 29 (a new route), and the device choice with the collector exchange
// behind 84 (download, also the route's default action) and 85 (upload).

namespace velmar::ui {

class FrameRegistry;

void RegisterRoutes(FrameRegistry& registry);

}  // namespace velmar::ui
