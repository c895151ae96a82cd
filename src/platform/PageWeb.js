// The JavaScript side of the page services (PageWeb.cpp). The page may give Module.page with
// showScreen(name, detail) to draw its screens ('loading', 'start', 'again' or 'none'); without it
// the program still runs and counts gestures.
mergeInto(LibraryManager.library, {
  $ShowPage__deps: ['$FS'],
  $ShowPage: {
    fetching: 0,
    fetched: 0,
    total: 0,
    awaiting: false,
    gestures: 0,
    gestureAt: 0,
    listening: false,

    screen: function(name, detail) {
      if (Module.page && Module.page.showScreen) Module.page.showScreen(name, detail || '');
    },

    onGesture: function(event) {
      if (!ShowPage.awaiting) return;
      // Browsers do not let Esc start sound; controls of the page's own (full screen) are not a
      // start either.
      if (event.type === 'keydown' && (event.key === 'Escape' || event.repeat)) return;
      if (event.target && event.target.closest && event.target.closest('[data-not-a-start]')) return;
      ShowPage.awaiting = false;
      ShowPage.gestures++;
      ShowPage.gestureAt = performance.now();
      // Inside the event, where browsers allow sound to start.
      (Module.showGestureHooks || []).forEach(function(hook) { hook(); });
      ShowPage.screen('none');
      if (event.type !== 'keydown') event.preventDefault();
    },

    listen: function() {
      if (ShowPage.listening) return;
      ShowPage.listening = true;
      window.addEventListener('keydown', ShowPage.onGesture, true);
      window.addEventListener('pointerdown', ShowPage.onGesture, true);
    },
  },

  showPageParameter__deps: ['$ShowPage'],
  showPageParameter: function(name) {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var buffer = _malloc(size);
    stringToUTF8(value, buffer, size);
    return buffer;
  },

  showPageFetch__deps: ['$ShowPage'],
  showPageFetch: function(path) {
    var file = UTF8ToString(path);
    ShowPage.fetching++;
    ShowPage.total++;
    var done = function() {
      ShowPage.fetching--;
      ShowPage.fetched++;
      ShowPage.screen('loading', ShowPage.fetched + ' / ' + ShowPage.total);
    };
    fetch(file, { cache: 'no-cache' })
      .then(function(response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return response.arrayBuffer();
      })
      .then(function(bytes) {
        var slash = file.lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(file.substring(0, slash));
        FS.writeFile(file, new Uint8Array(bytes));
        done();
      })
      .catch(function(error) {
        // Left out: the program finds the file missing and says so in its own words.
        console.warn('not fetched: ' + file + ' (' + error.message + ')');
        done();
      });
  },

  showPageFetching__deps: ['$ShowPage'],
  showPageFetching: function() {
    return ShowPage.fetching;
  },

  showPageSetScreen__deps: ['$ShowPage'],
  showPageSetScreen: function(screen) {
    var names = ['loading', 'start', 'again', 'none'];
    var name = names[screen] || 'none';
    ShowPage.awaiting = name === 'start' || name === 'again';
    if (ShowPage.awaiting) ShowPage.listen();
    ShowPage.screen(name);
  },

  showPageGestures__deps: ['$ShowPage'],
  showPageGestures: function() {
    return ShowPage.gestures;
  },

  showPageGestureTime__deps: ['$ShowPage'],
  showPageGestureTime: function() {
    return ShowPage.gestureAt;
  },

  showPageTitle: function(title) {
    document.title = UTF8ToString(title);
  },

  showPageState: function(state) {
    document.body.dataset.state = UTF8ToString(state);
  },
});

// exit() ends the page's program: its frames stop and the page's Module.onExit hears the status.
// Emscripten itself tells the page nothing while a main loop keeps the runtime alive, and would go
// on calling the frame function after exit(1).
(function() {
  var lib = LibraryManager.library;
  lib.exit_runtime = lib.exit;
  lib.exit_runtime__sig = lib.exit__sig;
  lib.exit__deps = ['exit_runtime', '$Browser'];
  lib.exit = function(status) {
    Browser.mainLoop.pause();
    Browser.mainLoop.func = null;
    var onExit = Module.onExit;
    Module.onExit = null; // told once, here, whether or not the runtime would tell it again
    if (onExit) onExit(status);
    _exit_runtime(status);
  };
})();
