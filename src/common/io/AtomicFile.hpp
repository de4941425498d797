#pragma once
// The atomic whole-file writes moved into the file gateway; this name stays for the code that includes it.
#include "common/io/FileGateway.hpp"
