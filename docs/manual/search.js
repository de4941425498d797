// The manual's search: finds the words typed in the chapters of this page and lists the chapters that hold
// all of them, each with the sentence where the first word stands. Works from a local file, with no
// server and nothing fetched. Opening the page at #search puts the cursor in the search field.
(function () {
  "use strict";

  function sections() {
    return Array.prototype.filter.call(document.querySelectorAll("main section[id]"), function (s) {
      return s.id !== "search";
    });
  }

  // The words of a chapter, without the subsections it holds (they are listed on their own); table cells
  // and list items stay apart.
  function ownText(section) {
    var parts = [];
    var walker = document.createTreeWalker(section, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        for (var at = node.parentNode; at !== section; at = at.parentNode) {
          if (at.nodeName === "SECTION") {
            return NodeFilter.FILTER_REJECT;
          }
        }
        return NodeFilter.FILTER_ACCEPT;
      }
    });
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      parts.push(node.nodeValue);
    }
    return parts.join(" ").replace(/\s+/g, " ").replace(/ ([.,:;)])/g, "$1");
  }

  function titleOf(section) {
    var heading = section.querySelector("h2, h3");
    return heading ? heading.textContent : section.id;
  }

  // Lower case with ё read as е, so that either spelling finds both.
  function fold(text) {
    return text.toLowerCase().replace(/ё/g, "е");
  }

  // Russian words change their endings ("базовая папка", "в базовую папку"): a longer word is looked for
  // without its last two letters.
  function stem(word) {
    return word.length > 4 ? word.slice(0, Math.max(4, word.length - 2)) : word;
  }

  function contextOf(text, word) {
    var at = fold(text).indexOf(word);
    var start = Math.max(0, text.lastIndexOf(".", at) + 1);
    var end = text.indexOf(".", at + word.length);
    end = end < 0 ? Math.min(text.length, at + 160) : Math.min(end + 1, at + 240);
    return text.slice(start, end).trim();
  }

  function search(query) {
    var list = document.getElementById("search-results");
    list.textContent = "";
    var words = fold(query).split(/[\s,.;:!?«»"()]+/).filter(function (w) { return w.length > 0; }).map(stem);
    var status = document.getElementById("search-status");
    if (words.length === 0) {
      status.textContent = "";
      return;
    }
    var found = 0;
    sections().forEach(function (section) {
      // A chapter's own text, without the subsections it holds: they are listed on their own.
      var text = ownText(section);
      var folded = fold(text);
      if (!words.every(function (w) { return folded.indexOf(w) >= 0; })) {
        return;
      }
      found += 1;
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = "#" + section.id;
      link.textContent = titleOf(section);
      item.appendChild(link);
      var context = document.createElement("div");
      context.className = "context";
      context.textContent = contextOf(text, words[0]);
      item.appendChild(context);
      list.appendChild(item);
    });
    status.textContent = found === 0 ? "Ничего не найдено." : "Найдено разделов: " + found + ".";
  }

  function focusSearch() {
    if (location.hash === "#search") {
      var box = document.getElementById("search-box");
      box.focus();
      box.select();
    }
  }

  document.addEventListener("DOMContentLoaded", function () {
    var box = document.getElementById("search-box");
    box.addEventListener("input", function () { search(box.value); });
    var fromUrl = new URLSearchParams(location.search).get("q");
    if (fromUrl) {
      box.value = fromUrl;
      search(fromUrl);
    }
    focusSearch();
  });
  window.addEventListener("hashchange", focusSearch);
})();
