// The page side of the browser build, run before the game starts: the saved progress on an
// IndexedDB mount, the language, the command line, and the assets that load in the background.

var Module = typeof Module !== "undefined" ? Module : {};

(function () {
  "use strict";

  // Where data.db lives. The game sees an ordinary folder; its files are copied to and from
  // the page's IndexedDB store.
  var DATA_DIR = "/data";
  // The store is copied at most this often while the game writes.
  var SYNC_INTERVAL_MS = 250;

  var query = new URLSearchParams(typeof location !== "undefined" ? location.search : "");

  // Options a page address may set (for tests and links into a level): each a number, a frame
  // size or a short word, never a path.
  var PASSED_OPTIONS = {
    seed: /^[0-9]{1,10}$/,
    clock: /^[0-9]{1,12}$/,
    level: /^[0-9]{1,4}$/,
    ads: /^(on|off|fail)$/,
    frame: /^[0-9]{1,4}x[0-9]{1,4}$/,
  };

  function log(text) {
    console.log("web: " + text);
  }

  // The page has chosen the language (and loaded the Chinese font when it needs it).
  Module.moonfoldLanguage = Module.moonfoldLanguage || "en";

  // The frame: the window's shape in CSS pixels, unless the address names one. The canvas is
  // then scaled to fit the window with this shape kept.
  function frameSize() {
    var w = Math.max(320, Math.min(4096, Math.round(window.innerWidth || 1136)));
    var h = Math.max(240, Math.min(4096, Math.round(window.innerHeight || 640)));
    return w + "x" + h;
  }

  var args = ["--data-dir", DATA_DIR];
  var frameGiven = false;
  Object.keys(PASSED_OPTIONS).forEach(function (name) {
    var value = query.get(name);
    if (value === null) {
      return;
    }
    if (!PASSED_OPTIONS[name].test(value)) {
      log("ignored the address option " + name + "=" + value);
      return;
    }
    args.push("--" + name, value);
    frameGiven = frameGiven || name === "frame";
  });
  if (!frameGiven) {
    args.push("--frame", frameSize());
  }
  Module.arguments = args;

  // The frames the game has run (for the test's frame rate).
  Module.moonfoldFrames = function () {
    return Browser.mainLoop.currentFrameNumber;
  };

  Module.print = function (text) {
    console.log(text);
  };
  Module.printErr = function (text) {
    console.log(text);
  };

  // --- Saved progress -----------------------------------------------------------------------
  var syncing = false;
  var pending = false;
  var lastSync = 0;
  var timer = null;
  var ready = false;
  var failing = false;
  Module.moonfoldSyncs = 0;

  function syncNow() {
    if (!ready) {
      return;
    }
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    if (syncing) {
      pending = true;
      return;
    }
    syncing = true;
    pending = false;
    lastSync = Date.now();
    FS.syncfs(false, function (err) {
      syncing = false;
      Module.moonfoldSyncs++;
      // A store that keeps failing (no IndexedDB in a private window) is reported once, and
      // again only after it worked in between.
      if (err && !failing) {
        log("cannot save the progress to IndexedDB (" + err + "); it lasts as long as the page");
      }
      failing = !!err;
      if (pending) {
        schedule();
      }
    });
  }

  function schedule() {
    if (timer !== null || !ready) {
      return;
    }
    if (syncing) {
      pending = true;
      return;
    }
    var wait = Math.max(0, lastSync + SYNC_INTERVAL_MS - Date.now());
    timer = setTimeout(function () {
      timer = null;
      syncNow();
    }, wait);
  }

  // Called by the game when it has ended (the player chose to leave).
  Module.moonfoldEnded = function () {
    syncNow();
    log("the game has ended");
    sayFinally("Moonfold has ended. Reload the page to play again.");
  };

  // Called by the store after each committed write.
  Module.moonfoldStoreWritten = schedule;
  Module.moonfoldSyncNow = syncNow;

  if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") {
        syncNow();
      }
    });
    window.addEventListener("pagehide", syncNow);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.LANG = Module.moonfoldLanguage.replace("-", "_") + ".UTF-8";
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency("moonfold-store");
    FS.syncfs(true, function (err) {
      if (err) {
        log("cannot read the saved progress from IndexedDB (" + err + "); starting afresh");
      }
      ready = true;
      removeRunDependency("moonfold-store");
    });
  });

  // --- Assets for later screens -------------------------------------------------------------
  // The later screens' pictures and sounds are fetched once the game runs; file_packager's
  // loader places them when they are all in. Until then taps and clicks do not reach the game,
  // so that no screen opens before its pictures are there (a tap shows the progress instead).
  // A game started straight into a level waits for them before it starts.
  var LATE_PACKAGE = "moonfold-late.js";
  var lateState = "waiting"; // then "loading", "done" or "failed"
  var lateStarted = 0;
  var progress = "";
  var directLevel = args.indexOf("--level") >= 0;

  var pageStatus = Module.setStatus;
  Module.setStatus = function (text) {
    // The loaders report "Downloading data... (loaded/total)".
    var m = /\((\d+)\/(\d+)\)/.exec(text || "");
    if (m && Number(m[2]) > 0) {
      progress = Math.floor((100 * Number(m[1])) / Number(m[2])) + "%";
    }
    if (lateState === "loading" || finalStatus || !pageStatus) {
      return;
    }
    pageStatus(text);
  };

  // The last word of a game that ended or could not start; later loader messages keep off it.
  var finalStatus = false;
  function sayFinally(text) {
    finalStatus = true;
    if (pageStatus) {
      pageStatus(text);
    }
  }

  function lateDone(ok) {
    if (lateState !== "loading") {
      return;
    }
    lateState = ok ? "done" : "failed";
    if (ok) {
      log("all assets loaded in " + (Date.now() - lateStarted) + " ms");
    }
    if (pageStatus && !finalStatus) {
      pageStatus("");
    }
    if (directLevel) {
      removeRunDependency("moonfold-late");
    }
  }

  function loadLater() {
    if (lateState !== "waiting" || typeof document === "undefined") {
      return;
    }
    lateState = "loading";
    lateStarted = Date.now();
    if (directLevel) {
      addRunDependency("moonfold-late");
    }
    var s = document.createElement("script");
    s.src = LATE_PACKAGE;
    s.async = true;
    s.onerror = function () {
      log("could not load " + LATE_PACKAGE + "; later screens go without those pictures and sounds");
      lateDone(false);
    };
    document.body.appendChild(s);
  }

  // The loader ends by removing the run dependency of its data, once every file is in place.
  function watchLoader() {
    var remove = Module.removeRunDependency;
    Module.removeRunDependency = function (id) {
      remove(id);
      if (id === "datafile_moonfold-late.data") {
        lateDone(true);
      }
    };
  }

  if (typeof window !== "undefined") {
    ["mousedown", "mouseup", "touchstart", "touchend", "pointerdown", "pointerup"].forEach(
      function (type) {
        window.addEventListener(
          type,
          function (e) {
            if (lateState !== "loading") {
              return;
            }
            e.stopImmediatePropagation();
            e.preventDefault();
            if (pageStatus && (type === "mousedown" || type === "touchstart")) {
              pageStatus("Loading… " + progress);
            }
          },
          { capture: true, passive: false }
        );
      }
    );
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    watchLoader();
    if (directLevel) {
      loadLater();
    }
  });
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () {
    // The game's loop runs from the page once it has started; a game that could not start (a
    // bad address option, no WebGL) has returned without one, and said why in the console.
    if (!Browser.mainLoop.func) {
      log("the game could not start");
      sayFinally("Moonfold could not start here; the browser's console says why.");
      return;
    }
    loadLater();
  });
})();
