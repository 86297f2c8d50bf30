// Watches the signage player in the frame (the real player page of the hub, sized w × h) every 200 ms and
// writes what it found into #signage-check-result as percent-encoded JSON:
//   {"complete": every slide of the bundle was shown and the player went on to the next one,
//    "problems": [texts], "notices": [texts shown instead of slides], "slidesSeen": [ids]}.
// Problems: text outside the screen or cut off by a box, text too small to read from 3 m or too faint on its
// background, two slides on screen at once, a product row never shown whole with its price beside its name and
// its allergens named in text, a page of rows shown too briefly to read, a price or sold-out mark that stays
// stale, a video slide not drawn as <video> or never playing, a notice not centred, a screen left blank or a
// slide fading out and in again, a slide gone before its time, canvas elements drawn over each other, and a
// product slide with small text in a corner of a large screen, a picture drawn that does not decode whole,
// rows left out of a slide whose names are larger than the smallest size, and a logo over a text.
// The query may name slides the player must skip ("skip=a,b": nothing to show in them), and ask for probes
// whose findings go into "facts" ("probe=http": the hub's answers to a known version and to ranges of a
// media file).
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var screen = params.get("s") || "1";
  var W = Number(params.get("w"));
  var H = Number(params.get("h"));
  var frame = document.getElementById("player");
  var out = document.getElementById("signage-check-result");
  frame.style.width = W + "px";
  frame.style.height = H + "px";
  // "player=…" is the query of the player's own address ("draai=links": a TV hung the other way).
  frame.src = "/signage/s" + screen + (params.get("player") ? "?" + params.get("player") : "");
  // In real time ("hold=ms") the page's load, after which the browser writes the page out, waits for a
  // request the hub answers that much later.
  if (params.get("hold")) {
    var hold = document.createElement("img");
    hold.src = "/signage-check-hold?ms=" + Number(params.get("hold"));
    document.body.appendChild(hold);
  }

  var problems = [];
  var known = {};
  var bundle = null;
  var mediaTypes = {};
  var rowsSeen = {}; // slide id -> {row key: true}
  var videos = {}; // video url -> whether it was seen playing
  var appearances = []; // slide ids as they came on screen
  var notices = [];
  var shownId = null;
  var skip = (params.get("skip") || "").split(",").filter(Boolean);
  // Every row of a slide is shown whole, but for the rows past what the player says it leaves out.
  var cutPageRows = {}; // slide id -> page (its rows) -> rows on it
  var READ_PAGE_MS = 4000; // a page of rows shown for less cannot be read
  var STALE_MS = 6000; // a new price or sold-out mark shows within this
  var BLANK_MS = 1600; // longer than a fade between slides
  var differences = {}; // what differs from the bundle -> since when
  var appearedAt = 0;
  var bundleChanged = false;
  var blankSince = null;
  var seenContent = false;
  var litId = null, darkAfter = null;
  var pages = {}; // slide id -> {key, since, appearance, turned: whether it changed in this appearance}
  var pageTimes = {}; // slide id -> how long each page that ended was shown, ms
  var marksSeen = {}; // slide id -> page marks ("1/4") seen
  var cuts = {}; // slide id -> rows the player plays of it, when it said the rest does not fit in its time
  var SMALLEST_NAME_VMIN = 3.888; // names and prices on product slides never go below this
  var LAST_PAGE_MS = 1500; // a page turn this short before the slide ends shows the title alone
  var OVERRUN_MS = 2000; // a slide may stay this much longer than its durationMs (the fade, the next one's preparation)
  var use = {}; // slide id -> {fill: largest fraction of the height used, font: largest name size in vmin}
  var facts = {}; // what probes and measurements found, for the test to judge
  var probes = (params.get("probe") || "").split(",").filter(Boolean);

  function problem(text) {
    if (known[text] || problems.length >= 40) return;
    known[text] = true;
    problems.push(text);
  }

  function euro(cents) {
    var abs = Math.abs(cents);
    var text = "\u20ac " + Math.floor(abs / 100) + "," + String(abs % 100).padStart(2, "0");
    return cents < 0 ? "- " + text : text;
  }

  function squash(text) {
    return String(text).replace(/\s+/g, " ").trim();
  }

  function loadBundle() {
    fetch("/signage/v1/bundle?s=" + screen + "&check=1", { cache: "no-store" })
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (fresh) {
        if (!fresh) return null;
        var urls = [];
        fresh.slides.forEach(function (slide) {
          if (slide.mediaUrl) urls.push(slide.mediaUrl);
          (slide.elements || []).forEach(function (e) { if (e.mediaUrl) urls.push(e.mediaUrl); });
        });
        return Promise.all(urls.map(function (url) {
          return fetch(url, { method: "HEAD" }).then(function (response) {
            mediaTypes[url] = response.headers.get("content-type") || "";
          });
        })).then(function () {
          if (bundle && bundle.bundleVersion !== fresh.bundleVersion) bundleChanged = true;
          bundle = fresh;
        });
      })
      .catch(function () {});
  }

  // Whether a difference has been seen for longer than STALE_MS, sample after sample.
  function lasting(key, differs) {
    if (!differs) {
      delete differences[key];
      return false;
    }
    var at = performance.now();
    if (differences[key] === undefined) differences[key] = at;
    return at - differences[key] > STALE_MS;
  }

  // The rows a slide must show: product rows by index, canvas list rows by "element.index".
  function expectedRows(slide) {
    var rows = {};
    (slide.items || []).forEach(function (item, i) { rows[String(i)] = item; });
    (slide.elements || []).forEach(function (element, k) {
      (element.items || []).forEach(function (item, i) { rows[k + "." + i] = item; });
    });
    return rows;
  }

  function slideOf(id) {
    if (!bundle) return null;
    for (var i = 0; i < bundle.slides.length; i++) if (String(bundle.slides[i].id) === id) return bundle.slides[i];
    return null;
  }

  function rendered(node, win) {
    for (var n = node; n && n.nodeType === 1; n = n.parentElement) {
      var style = win.getComputedStyle(n);
      if (style.display === "none" || style.visibility === "hidden") return false;
    }
    return true;
  }

  function inside(rect, box) {
    return rect.left >= box.left - 1 && rect.top >= box.top - 1 && rect.right <= box.right + 1 &&
           rect.bottom <= box.bottom + 1;
  }

  // Whether the rectangle lies within the screen and within every box around the node that clips.
  function wholeOnScreen(rect, node, win) {
    if (!inside(rect, { left: 0, top: 0, right: W, bottom: H })) return false;
    for (var n = node; n && n.nodeType === 1 && n !== win.document.documentElement; n = n.parentElement) {
      var style = win.getComputedStyle(n);
      if ((style.overflowX !== "visible" || style.overflowY !== "visible") &&
          !inside(rect, n.getBoundingClientRect()))
        return false;
    }
    return true;
  }

  function rgba(text) {
    var m = String(text).match(/rgba?\(([^)]*)\)/);
    if (!m) return null;
    var p = m[1].split(/[\s,\/]+/).filter(Boolean).map(Number);
    return { r: p[0], g: p[1], b: p[2], a: p.length > 3 ? p[3] : 1 };
  }

  function luminance(c) {
    var f = function (v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
  }

  // The colour behind a node: the first box around it with a background (the page is white without one).
  function backdrop(node, win) {
    for (var n = node; n && n.nodeType === 1; n = n.parentElement) {
      var c = rgba(win.getComputedStyle(n).backgroundColor);
      if (c && c.a > 0.5) return c;
    }
    return { r: 255, g: 255, b: 255, a: 1 };
  }

  function contrast(node, win) {
    var fg = rgba(win.getComputedStyle(node).color);
    if (!fg) return 21;
    var a = luminance(fg), b = luminance(backdrop(node, win));
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  }

  function textRect(textNode, doc) {
    var range = doc.createRange();
    range.selectNodeContents(textNode);
    return range.getBoundingClientRect();
  }

  // The cap height of a text, in arc minutes from 3 m, on a 43-inch 16:9 TV (its shorter side 535 mm) showing
  // the page full screen.
  var capCanvas = null;
  var capCache = {};
  function capArcMinutes(node, win) {
    var style = win.getComputedStyle(node);
    var font = style.fontStyle + " " + style.fontWeight + " " + style.fontSize + " " + style.fontFamily;
    if (capCache[font] === undefined) {
      capCanvas = capCanvas || document.createElement("canvas");
      var ctx = capCanvas.getContext("2d");
      ctx.font = font;
      capCache[font] = ctx.measureText("H").actualBoundingBoxAscent;
    }
    var mm = capCache[font] * 535 / Math.min(W, H);
    return 2 * Math.atan(mm / 2 / 3000) * 180 / Math.PI * 60;
  }

  // The smallest cap height seen of names and prices, allergens and page marks (facts.reading).
  function noteReading(kind, arcmin) {
    var reading = facts.reading || (facts.reading = {});
    if (reading[kind] === undefined || arcmin < reading[kind]) reading[kind] = Math.round(arcmin * 10) / 10;
  }

  // A number split from its unit over two lines of a name ("Bitterballen 8" / "st").
  var UNIT = /(\d)[\s\u00a0]+(st|stk|stuk|stuks|cl|dl|ml|l|ltr|liter|g|gr|gram|kg|cm|mm|m|x|pers|personen|%)(?![\p{L}\d])/giu;
  function checkUnits(doc, win) {
    doc.querySelectorAll(".item .name").forEach(function (name) {
      var t = name.firstChild;
      if (!t || t.nodeType !== 3 || !rendered(name, win)) return;
      var text = t.nodeValue, m;
      UNIT.lastIndex = 0;
      while ((m = UNIT.exec(text))) {
        var range = doc.createRange();
        range.setStart(t, m.index);
        range.setEnd(t, m.index + 1);
        var digit = range.getBoundingClientRect();
        range.setStart(t, m.index + m[0].length - 1);
        range.setEnd(t, m.index + m[0].length);
        var unit = range.getBoundingClientRect();
        var d = local(digit, doc, win), u = local(unit, doc, win);
        if (Math.abs(d.top - u.top) > 2)
          problem("number and unit of \"" + squash(text) + "\" are split over two lines");
      }
    });
  }

  function checkTexts(doc, win) {
    var vmin = Math.min(W, H) / 100;
    var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode()) {
      var text = squash(t.nodeValue);
      var parent = t.parentElement;
      if (!text || !parent || /^(SCRIPT|STYLE)$/.test(parent.tagName) || !rendered(parent, win)) continue;
      var rect = textRect(t, doc);
      if (rect.width === 0 && rect.height === 0) continue;
      var slide = parent.closest("[data-slide-id]");
      var where = slide ? " (slide " + slide.getAttribute("data-slide-id") + ")" : "";
      if (!wholeOnScreen(rect, parent, win))
        problem("text outside the screen or cut off: \"" + text + "\"" + where);
      // Read from 3 m: 3 vmin, descriptions, allergens and marks 2.5 vmin.
      var secondary = parent.closest(".desc, .sold, .marks, .page-mark");
      var least = (secondary ? 2.5 : 3.0) * vmin;
      var size = parseFloat(win.getComputedStyle(parent).fontSize);
      if (size < least - 0.01)
        problem("text too small to read (" + size.toFixed(1) + " px): \"" + text + "\"" + where);
      // Names and prices read comfortably from 3 m (16 arc minutes of cap height), allergens, sold-out marks
      // and page marks as secondary text (12).
      // (On product slides: a canvas slide's list keeps to the box its designer drew.)
      var listed = !!parent.closest(".list, .grid");
      var reading = !listed ? null : parent.closest(".item .name, .item .price") ? "names" :
                    parent.closest(".marks, .page-mark") ? "marks" : null;
      if (reading) {
        var arcmin = capArcMinutes(parent, win);
        noteReading(reading, arcmin);
        if (arcmin < (reading === "names" ? 16 : 12) - 0.05)
          problem("text too small to read comfortably from 3 m (cap height " + arcmin.toFixed(1) + " arc minutes): \"" +
                  text + "\"" + where);
      }
      var ratio = contrast(parent, win);
      if (ratio < 3)
        problem("text too faint on its background (contrast " + ratio.toFixed(1) + "): \"" + text + "\"" + where);
    }
  }

  // A rectangle on the screen in the stage's own axes: a turned stage's right is the screen's bottom.
  function local(rect, doc, win) {
    var turned = stageTurned(doc, win);
    if (!turned) return rect;
    if (turned === "left") return { left: H - rect.bottom, right: H - rect.top, top: rect.left, bottom: rect.right };
    return { left: rect.top, right: rect.bottom, top: W - rect.right, bottom: W - rect.left };
  }

  function checkRows(node, slide, doc, win) {
    var id = String(slide.id);
    var wanted = expectedRows(slide);
    var seen = rowsSeen[id] || (rowsSeen[id] = {});
    node.querySelectorAll("[data-row]").forEach(function (row) {
      var key = row.getAttribute("data-row");
      var item = wanted[key];
      if (!item || !rendered(row, win)) return;
      var box = row.getBoundingClientRect();
      if (!wholeOnScreen(box, row, win)) return;
      var name = row.querySelector(".name");
      var price = row.querySelector(".price");
      if (!name || !price) return problem("row without name or price on slide " + id);
      // The checker and the player read the bundle at their own moments: a difference counts when it lasts.
      if (lasting(id + "/" + key + "/price", squash(price.textContent) !== squash(euro(item.priceCents))))
        problem("price of \"" + item.name + "\" reads \"" + squash(price.textContent) + "\" on slide " + id);
      if (lasting(id + "/" + key + "/sold", !!item.soldOut !== /uitverkocht/.test(row.textContent)))
        problem("sold-out mark of \"" + item.name + "\" is " + (item.soldOut ? "missing" : "still shown") + " on slide " + id);
      var element = key.indexOf(".") > 0 ? (slide.elements || [])[Number(key.split(".")[0])] : slide;
      if (element && element.showAllergens && item.allergens) {
        var marks = row.querySelector(".marks");
        var named = marks ? squash(marks.textContent).toLowerCase() : "";
        item.allergens.forEach(function (code) {
          if (named.indexOf(String(code).toLowerCase()) < 0)
            problem("allergen " + code + " of \"" + item.name + "\" is not named in text on slide " + id);
        });
      }
      var firstLine = null; // the name's first line box
      if (name.firstChild && name.firstChild.nodeType === 3) {
        var range = doc.createRange();
        range.selectNodeContents(name.firstChild);
        firstLine = range.getClientRects()[0] || null;
        if (firstLine) firstLine = local(firstLine, doc, win);
      }
      var priceBox = price.getBoundingClientRect();
      if (!inside(priceBox, box)) return;
      priceBox = local(priceBox, doc, win);
      if (!firstLine || priceBox.top >= firstLine.bottom || priceBox.bottom <= firstLine.top)
        return problem("price of \"" + item.name + "\" is not beside its name on slide " + id);
      seen[key] = true;
    });
  }

  // The rows shown whole now make one page; a page that changes sooner than an eye can read it is a problem.
  function checkPages(node, slide, win) {
    var id = String(slide.id);
    var shown = Array.prototype.filter.call(node.querySelectorAll("[data-row]"), function (row) {
      return rendered(row, win) && wholeOnScreen(row.getBoundingClientRect(), row, win);
    }).map(function (row) { return row.getAttribute("data-row"); });
    if (!shown.length) return;
    var key = shown.join(",");
    var at = performance.now();
    var page = pages[id];
    if (page && page.key !== key && page.appearance === appearedAt && at - page.since < READ_PAGE_MS)
      problem("a page of slide " + id + " was shown for only " + Math.round(at - page.since) + " ms");
    if (page && page.key !== key && page.appearance === appearedAt)
      (pageTimes[id] || (pageTimes[id] = [])).push(at - page.since);
    if (!page || page.key !== key)
      pages[id] = { key: key, since: at, appearance: appearedAt, turned: !!page && page.appearance === appearedAt };
    var mark = node.querySelector(".page-mark");
    if (mark && rendered(mark, win) && /^\d+\/\d+$/.test(squash(mark.textContent)))
      (marksSeen[id] || (marksSeen[id] = {}))[squash(mark.textContent)] = true;
    var cut = node.getAttribute("data-cut");
    if (cut) cuts[id] = Number(cut.split("/")[0]);
    // The rows of each page of a cut list that stayed a second.
    if (cut && at - pages[id].since >= 1000)
      ((cutPageRows[id] || (cutPageRows[id] = {}))[key] = shown.length);
    // Rows are left out only when the pages the time allows are full at the smallest text.
    if (cut) {
      var vmin = Math.min(W, H) / 100;
      var largest = 0;
      node.querySelectorAll("[data-row] .name").forEach(function (name) {
        if (rendered(name, win)) largest = Math.max(largest, parseFloat(win.getComputedStyle(name).fontSize) / vmin);
      });
      (facts.cutNames || (facts.cutNames = {}))[id] = Math.round(largest * 100) / 100;
      if (largest > SMALLEST_NAME_VMIN + 0.05)
        problem("slide " + id + " leaves out rows with its names at " + largest.toFixed(2) + " vmin, above the smallest " +
                SMALLEST_NAME_VMIN + " vmin");
    }
    // How much of a large screen the rows use, and how big their names are.
    if (slide.type !== "product_list" && slide.type !== "product_grid") return;
    var bottom = 0, font = 0;
    node.querySelectorAll("[data-row]").forEach(function (row) {
      if (!rendered(row, win)) return;
      bottom = Math.max(bottom, row.getBoundingClientRect().bottom);
      var name = row.querySelector(".name");
      if (name) font = Math.max(font, parseFloat(win.getComputedStyle(name).fontSize));
    });
    var u = use[id] || (use[id] = { fill: 0, font: 0 });
    u.fill = Math.max(u.fill, bottom / H);
    u.font = Math.max(u.font, font / (Math.min(W, H) / 100));
  }

  // Text of one canvas element drawn over another's.
  function checkCanvas(node, slide, doc, win) {
    if (slide.type !== "canvas") return;
    var boxes = Array.prototype.slice.call(node.children).filter(function (c) { return rendered(c, win); });
    var rects = boxes.map(function (box) {
      var all = [];
      var walker = doc.createTreeWalker(box, NodeFilter.SHOW_TEXT);
      for (var t = walker.nextNode(); t; t = walker.nextNode())
        if (squash(t.nodeValue)) all.push(textRect(t, doc));
      box.querySelectorAll("img, video").forEach(function (m) { all.push(m.getBoundingClientRect()); });
      return all;
    });
    for (var i = 0; i < rects.length; i++)
      for (var j = i + 1; j < rects.length; j++)
        rects[i].forEach(function (a) {
          rects[j].forEach(function (b) {
            if (a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1)
              problem("two elements of canvas slide " + slide.id + " are drawn over each other");
          });
        });
  }

  // Effective opacity of a node, each fade taken at its end: on virtual time the browser draws frames
  // rarely, so a fade of 0.4 s can sit half-way for a second of virtual time.
  function opacity(node, win) {
    var o = 1;
    for (var n = node; n && n.nodeType === 1; n = n.parentElement) {
      var value = Number(win.getComputedStyle(n).opacity);
      (n.getAnimations ? n.getAnimations() : []).forEach(function (animation) {
        var frames = animation.effect && animation.effect.getKeyframes ? animation.effect.getKeyframes() : [];
        var last = frames.length ? frames[frames.length - 1] : null;
        if (last && last.opacity !== undefined && animation.playState === "running") value = Number(last.opacity);
      });
      o *= value;
    }
    return o;
  }

  // Whether something can be seen: a notice, or a slide fully faded in with text or a drawn picture or video.
  function showsSomething(doc, win, slides) {
    if (Array.prototype.some.call(doc.querySelectorAll(".notice"), function (n) { return rendered(n, win); }))
      return true;
    return slides.some(function (node) {
      if (opacity(node, win) < 0.98) return false;
      var walker = doc.createTreeWalker(node, NodeFilter.SHOW_TEXT);
      for (var t = walker.nextNode(); t; t = walker.nextNode())
        if (squash(t.nodeValue) && rendered(t.parentElement, win) && opacity(t.parentElement, win) > 0.4) return true;
      return Array.prototype.some.call(node.querySelectorAll("img, video"), function (m) {
        // A video decodes in real time, so on virtual time it may wait for frames: loaded is enough.
        return m.tagName === "IMG" ? m.complete && m.naturalWidth > 0 : m.readyState >= 1 && !m.error;
      });
    });
  }

  function checkBlank(doc, win, slides) {
    var at = performance.now();
    if (showsSomething(doc, win, slides)) {
      seenContent = true;
      blankSince = null;
    } else if (seenContent) {
      if (blankSince === null) blankSince = at;
      else if (at - blankSince > BLANK_MS) problem("the screen stayed blank for more than " + BLANK_MS + " ms");
    }
    // A slide that faded out and came back with no other slide between: the board blinked.
    var lit = slides.filter(function (s) { return opacity(s, win) >= 0.98; });
    var id = lit.length ? lit[0].getAttribute("data-slide-id") : null;
    if (id === null && litId !== null) darkAfter = litId;
    if (id !== null && id === darkAfter) problem("slide " + id + " faded out and in again");
    if (id !== null) darkAfter = null;
    litId = id;
  }

  // Every picture drawn decodes whole (a cut file would show its first lines over an empty box).
  var pictures = {}; // src -> "asking" | "whole" | "cut"
  function checkPictures(node, slide, win) {
    node.querySelectorAll("img").forEach(function (img) {
      var src = img.getAttribute("src");
      if (!src || !rendered(img, win) || !img.complete || !img.naturalWidth) return;
      if (pictures[src] === "cut") return problem("picture " + src + " of slide " + slide.id + " does not decode whole but is drawn");
      if (pictures[src]) return;
      pictures[src] = "asking";
      win.createImageBitmap(img).then(function () { pictures[src] = "whole"; },
                                      function () { pictures[src] = "cut"; });
    });
  }

  function checkMedia(node, slide) {
    var urls = [];
    if (slide.mediaUrl && (slide.type === "media" || slide.type === "promo")) urls.push(slide.mediaUrl);
    (slide.elements || []).forEach(function (e) { if (e.mediaUrl) urls.push(e.mediaUrl); });
    urls.forEach(function (url) {
      var video = (mediaTypes[url] || "").indexOf("video/") === 0;
      var tag = video ? "video" : "img";
      var found = Array.prototype.filter.call(node.querySelectorAll(tag), function (m) {
        return m.getAttribute("src") === url;
      });
      if (!found.length)
        return problem((video ? "video" : "picture") + " " + url + " of slide " + slide.id + " is not a <" + tag + ">");
      if (!video) return;
      videos[url] = videos[url] || found.some(function (m) { return m.readyState >= 2 && !m.error && !m.paused; });
    });
  }

  function checkNotices(doc, win) {
    doc.querySelectorAll(".notice").forEach(function (notice) {
      if (!rendered(notice, win)) return;
      var text = squash(notice.textContent);
      if (notices.indexOf(text) < 0) notices.push(text);
      var span = notice.firstElementChild || notice;
      var r = span.getBoundingClientRect();
      var cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      if (Math.abs(cx - W / 2) > W * 0.02 || Math.abs(cy - H / 2) > H * 0.02)
        problem("notice \"" + text + "\" is not centred");
    });
  }

  function complete() {
    if (!bundle || !bundle.slides.length) return false;
    var ids = bundle.slides.map(function (s) { return String(s.id); }).filter(function (id) {
      return skip.indexOf(id) < 0;
    });
    var last = -1;
    for (var i = 0; i < ids.length; i++) {
      var at = appearances.indexOf(ids[i]);
      if (at < 0) return false;
      last = Math.max(last, at);
    }
    return appearances.length > last + 1;
  }

  function report() {
    var all = problems.slice();
    Object.keys(videos).forEach(function (url) { if (!videos[url]) all.push("video " + url + " never played"); });
    if (bundle) {
      bundle.slides.forEach(function (slide) {
        var id = String(slide.id);
        if (skip.indexOf(id) >= 0) {
          if (appearances.indexOf(id) >= 0) all.push("slide " + id + " has nothing to show but was shown");
          return;
        }
        if (appearances.indexOf(id) < 0) return all.push("slide " + id + " was never shown");
        var u = use[id];
        if (u && u.fill < 0.5 && u.font < 6)
          all.push("slide " + id + " uses " + Math.round(u.fill * 100) + "% of the screen with names of " +
                   u.font.toFixed(1) + " vmin");
        var wanted = Object.keys(expectedRows(slide)).filter(function (key) {
          return cuts[id] === undefined || Number(key) < cuts[id];
        });
        var times = pageTimes[id] || [];
        if (times.length >= 2 && Math.max.apply(null, times) > 1.6 * Math.min.apply(null, times))
          all.push("pages of slide " + id + " were shown unevenly: " + times.map(Math.round).join(", ") + " ms");
        if (times.length && !marksSeen[id])
          all.push("slide " + id + " shows its rows on pages without a page mark");
        if (marksSeen[id]) (facts.marks || (facts.marks = {}))[id] = Object.keys(marksSeen[id]).sort();
        if (cuts[id] !== undefined) (facts.cut || (facts.cut = {}))[id] = cuts[id];
        var counts = Object.keys(cutPageRows[id] || {}).map(function (key) { return cutPageRows[id][key]; });
        if (counts.length) (facts.cutPageRows || (facts.cutPageRows = {}))[id] = counts;
        if (times.length) (facts.pageMs || (facts.pageMs = {}))[id] = times.map(Math.round);
        var seen = rowsSeen[id] || {};
        var missing = wanted.filter(function (key) { return !seen[key]; });
        if (missing.length)
          all.push("slide " + id + " showed " + (wanted.length - missing.length) + " of " + wanted.length + " rows whole");
      });
    }
    out.textContent = encodeURIComponent(JSON.stringify({
      complete: complete(), problems: all, notices: notices, slidesSeen: appearances, facts: facts,
      viewport: [frame.contentWindow.innerWidth, frame.contentWindow.innerHeight]
    }));
  }

  function sample() {
    var doc = frame.contentDocument;
    var win = frame.contentWindow;
    if (!doc || !doc.body || !doc.getElementById("stage")) return;
    if (win.innerWidth !== W || win.innerHeight !== H)
      problem("player viewport " + win.innerWidth + "x" + win.innerHeight + " instead of " + W + "x" + H);
    var slides = Array.prototype.filter.call(doc.querySelectorAll("[data-slide-id]"), function (s) {
      return rendered(s, win);
    });
    if (slides.length > 1)
      problem("two slides on screen at once: " + slides.map(function (s) { return s.getAttribute("data-slide-id"); }).join(" and "));
    var onScreen = slides.length ? slides[slides.length - 1].getAttribute("data-slide-id") : null;
    if (onScreen !== shownId) {
      var before = slideOf(shownId);
      var at = performance.now();
      if (before && !bundleChanged) {
        var wanted = Math.max(2000, Number(before.durationMs) || 12000);
        if (at - appearedAt < wanted - 1200)
          problem("slide " + shownId + " was on screen " + Math.round(at - appearedAt) + " ms of its " + wanted + " ms");
        if (onScreen !== null && at - appearedAt > wanted + OVERRUN_MS)
          problem("slide " + shownId + " was on screen " + Math.round(at - appearedAt) + " ms, longer than its " + wanted + " ms");
        var last = pages[shownId];
        if (last && last.appearance === appearedAt && last.turned && at - last.since < LAST_PAGE_MS)
          problem("a page of slide " + shownId + " turned " + Math.round(at - last.since) + " ms before the slide ended");
      }
      if (onScreen !== null) appearances.push(onScreen);
      appearedAt = at;
      bundleChanged = false;
    }
    shownId = onScreen;
    checkBlank(doc, win, slides);
    checkTexts(doc, win);
    checkUnits(doc, win);
    checkNotices(doc, win);
    slides.forEach(function (node) {
      var slide = slideOf(node.getAttribute("data-slide-id"));
      if (!slide) return;
      checkRows(node, slide, doc, win);
      checkPages(node, slide, win);
      checkCanvas(node, slide, doc, win);
      checkMedia(node, slide);
      checkPictures(node, slide, win);
      measure(node, slide, doc, win);
    });
    report();
  }

  // The hub's answers a browser relies on: "Not Modified" for a version it has, one range of a media file as
  // 206 (a video is sought that way), a range past the end as 416.
  function probeHttp() {
    if (!bundle) return setTimeout(probeHttp, 200);
    var url = null;
    bundle.slides.forEach(function (s) { if (!url && s.mediaUrl) url = s.mediaUrl; });
    var http = facts.http = {};
    var describe = function (response) {
      return response.arrayBuffer().then(function (body) {
        return { status: response.status, statusText: response.statusText, length: body.byteLength,
                 range: response.headers.get("content-range"), accept: response.headers.get("accept-ranges") };
      });
    };
    fetch("/signage/v1/bundle?s=" + screen + "&check=1&v=" + encodeURIComponent(bundle.bundleVersion),
          { cache: "no-store" }).then(describe).then(function (d) { http.known = d; });
    if (!url) return;
    var ask = function (key, range) {
      fetch(url, { cache: "no-store", headers: range ? { Range: range } : {} }).then(describe)
        .then(function (d) { http[key] = d; }, function (e) { http[key] = { error: String(e) }; });
    };
    ask("whole", null);
    ask("part", "bytes=10-19");
    ask("tail", "bytes=-5");
    ask("past", "bytes=999999999-");
  }

  // What a slide shows of its design, kept per slide id in facts.slides: its subtitle, where a promotion's
  // picture stands beside its title, product pictures drawn, grid tiles (the picture above the name), how
  // many columns of rows, whether the stage is turned a quarter, and a drawn logo in the top right.
  function measure(node, slide, doc, win) {
    if (opacity(node, win) < 0.98) return;
    var all = facts.slides || (facts.slides = {});
    var f = all[String(slide.id)] || (all[String(slide.id)] = {});
    // The logo never covers a text.
    var logo = node.querySelector(".logo");
    if (logo && rendered(logo, win) && logo.complete && logo.naturalWidth > 0) {
      var l = logo.getBoundingClientRect();
      node.querySelectorAll("h1, h2, .text, .price, .name").forEach(function (text) {
        var t = text.getBoundingClientRect();
        if (rendered(text, win) && t.width > 0 && l.left < t.right - 1 && t.left < l.right - 1 &&
            l.top < t.bottom - 1 && t.top < l.bottom - 1)
          problem("the logo covers \"" + squash(text.textContent).slice(0, 40) + "\" on slide " + slide.id);
      });
    }
    var drawn = function (img) {
      return img && rendered(img, win) && img.complete && img.naturalWidth > 0 &&
             wholeOnScreen(img.getBoundingClientRect(), img, win);
    };
    var visibleText = function (selector, text) {
      return Array.prototype.some.call(node.querySelectorAll(selector), function (n) {
        return rendered(n, win) && squash(n.textContent) === squash(text) &&
               wholeOnScreen(n.getBoundingClientRect(), n, win);
      });
    };
    if (!blank(slide.subtitle) && visibleText("h2", slide.subtitle)) f.subtitle = true;
    var title = node.querySelector("h1");
    var picture = slide.mediaUrl ? Array.prototype.filter.call(node.querySelectorAll("img:not(.logo), video"), function (m) {
      return m.getAttribute("src") === slide.mediaUrl;
    })[0] : null;
    if (slide.type === "promo" && title && picture && rendered(picture, win)) {
      var t = local(title.getBoundingClientRect(), doc, win), p = local(picture.getBoundingClientRect(), doc, win);
      var right = p.left >= t.right - 1;
      var below = p.top >= t.bottom - 1;
      var above = p.bottom <= t.top + 1;
      f.picture = right ? "right" : below ? "bottom" : above ? "above" : "over";
    }
    var pics = Array.prototype.filter.call(node.querySelectorAll(".item img"), drawn);
    f.pictured = f.pictured || {};
    pics.forEach(function (img) { f.pictured[img.parentNode.getAttribute("data-row")] = true; });
    f.itemPictures = Object.keys(f.pictured).length;
    if (pics.length) {
      f.pictureAboveName = f.pictureAboveName !== false && pics.every(function (img) {
        var name = img.parentNode.querySelector(".name");
        return name && local(img.getBoundingClientRect(), doc, win).bottom <=
                       local(name.getBoundingClientRect(), doc, win).top + 1;
      });
    }
    f.grid = node.classList.contains("grid");
    // How much of the screen's height the rows reach, and names on more than one line.
    var reach = 0, wrapped = 0;
    node.querySelectorAll("[data-row]").forEach(function (row) {
      if (!rendered(row, win)) return;
      reach = Math.max(reach, local(row.getBoundingClientRect(), doc, win).bottom);
      var name = row.querySelector(".name");
      if (name && name.firstChild) {
        var range = doc.createRange();
        range.selectNodeContents(name);
        var lines = {};
        Array.prototype.forEach.call(range.getClientRects(), function (r) { lines[Math.round(local(r, doc, win).top)] = true; });
        if (Object.keys(lines).length > 1) wrapped++;
      }
    });
    var height = stageTurned(doc, win) ? W : H;
    f.fill = Math.max(f.fill || 0, Math.round(reach / height * 100) / 100);
    f.wrapped = Math.max(f.wrapped || 0, wrapped);
    var lefts = {};
    node.querySelectorAll("[data-row]").forEach(function (row) {
      if (rendered(row, win)) lefts[Math.round(local(row.getBoundingClientRect(), doc, win).left)] = true;
    });
    f.columns = Math.max(f.columns || 0, Object.keys(lefts).length);
    var turned = stageTurned(doc, win);
    f.turned = !!turned;
    if (turned) f.turnedLeft = turned === "left";
    var logo = node.querySelector("img.logo");
    if (drawn(logo)) {
      // In the stage's top right, wherever that is on the screen.
      var r = local(logo.getBoundingClientRect(), doc, win);
      var across = turned ? H : W, down = turned ? W : H;
      f.logo = r.left > across / 2 && r.top < down / 2;
    }
  }

  function blank(text) {
    return text === undefined || text === null || String(text).trim() === "";
  }

  // Whether the player's stage is drawn turned a quarter: "right" (clockwise), "left", or false.
  function stageTurned(doc, win) {
    var stage = doc.getElementById("stage");
    var m = stage ? win.getComputedStyle(stage).transform : "none";
    var parts = /matrix\(([^)]*)\)/.exec(m || "");
    if (!parts) return false;
    var v = parts[1].split(",").map(Number);
    if (Math.abs(v[0]) >= 0.01 || Math.abs(Math.abs(v[1]) - 1) >= 0.01) return false;
    return v[1] > 0 ? "right" : "left";
  }

  loadBundle();
  if (probes.indexOf("http") >= 0) probeHttp();
  setInterval(loadBundle, 3000);
  setInterval(sample, 200);
})();
