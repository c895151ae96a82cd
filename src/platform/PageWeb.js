// The JavaScript side of the page services (PageWeb.cpp) but the fetches (PageFetchWeb.js). The
// page may give Module.page with showScreen(name, detail) to draw its screens ('loading',
// 'start', 'again' or 'none'), waiting(path) while a frame waits for a file (null once it
// no longer does), playing(scene, clockMs) on every frame played, setStopDetail(line) and
// refuse(lines); without them the program still runs and counts gestures.
mergeInto(LibraryManager.library, {
  $ShowPage: {
    awaiting: false,
    gestures: 0,
    gestureAt: 0,
    listening: false,
    stopDetail: '',

    screen: function(name, detail) {
      if (Module.page && Module.page.showScreen) Module.page.showScreen(name, detail || '');
    },

    onGesture: function(event) {
      if (!ShowPage.awaiting) return;
      // Browsers do not let Esc start sound. A click on a control of the page's own (full screen)
      // is not a start; a key is, wherever the focus is.
      if (event.type === 'keydown' && (event.key === 'Escape' || event.repeat)) return;
      var control = event.target && event.target.closest && event.target.closest('[data-not-a-start]');
      if (control && event.type !== 'keydown') return;
      ShowPage.awaiting = false;
      ShowPage.gestures++;
      ShowPage.gestureAt = performance.now();
      // Inside the event, where browsers allow sound to start.
      (Module.showGestureHooks || []).forEach(function(hook) { hook(); });
      ShowPage.screen('none');
      // Neither a click's default nor a focused control's own answer to the key (Enter and Space
      // would press it).
      if (event.type !== 'keydown' || control) event.preventDefault();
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

  showPageWaiting: function(path) {
    if (Module.page && Module.page.waiting) Module.page.waiting(path ? UTF8ToString(path) : null);
  },

  // Every frame played: for the page's clock line and for tests, which read the clock here
  // rather than from the title.
  showPagePlaying: function(scene, clockMs) {
    if (Module.page && Module.page.playing) Module.page.playing(scene, clockMs >>> 0);
  },

  showPageState: function(state) {
    document.body.dataset.state = UTF8ToString(state);
  },

  showPageStopDetail__deps: ['$ShowPage'],
  showPageStopDetail: function(line) {
    ShowPage.stopDetail = UTF8ToString(line);
    if (Module.page && Module.page.setStopDetail) Module.page.setStopDetail(ShowPage.stopDetail);
  },

  showPageRefuse: function(text) {
    var lines = UTF8ToString(text).split('\n');
    lines.forEach(function(line) { console.error(line); });
    document.body.dataset.state = 'refused';
    if (Module.page && Module.page.refuse) Module.page.refuse(lines);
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
