// The JavaScript side of the page services (PageWeb.cpp). The page may give Module.page with
// showScreen(name, detail) to draw its screens ('loading', 'start', 'again' or 'none'),
// progress(fraction, arrivedBytes, neededBytes) for its bar, setStopDetail(line) and
// refuse(lines); without them the program still runs and counts gestures.
mergeInto(LibraryManager.library, {
  $ShowPage__deps: ['$FS'],
  $ShowPage: {
    // path -> { state: 'fetching' | 'arriving' | 'arrived' | 'failed', problem, needed, streamed,
    //           size (bytes of the whole file as they come: on the wire, or unpacked where the
    //           server compresses it on the way; null until known), arrived (bytes of it so far) }
    files: {},
    fetching: 0,
    shownFraction: 0,
    awaiting: false,
    gestures: 0,
    gestureAt: 0,
    listening: false,
    stopDetail: '',
    waiters: [], // othersIn's

    // A failed request is tried again after each of these pauses, then counts as failed.
    RetryPausesMs: [1000, 2000],
    // A response that sends nothing for this long is given up and tried again.
    StallMs: 20000,
    // What a streamed file needs before its reader can begin, in the progress bar's count.
    StreamFirstPartBytes: 256 * 1024,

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

    sleep: function(ms) {
      return new Promise(function(resolve) { setTimeout(resolve, ms); });
    },

    // Answers worth asking again: the server or something on the way failed for now.
    transient: function(status) {
      return status >= 500 || status === 408 || status === 429;
    },

    statusText: function(status) {
      var texts = { 401: 'needs a login', 403: 'forbidden', 404: 'not found', 410: 'gone',
                    408: 'request timeout', 429: 'too many requests', 500: 'server error',
                    502: 'bad gateway', 503: 'service unavailable', 504: 'gateway timeout' };
      return status + ' ' + (texts[status] || 'HTTP error');
    },

    // Where a file's bytes go. Whole: collected, then written to the file system once complete;
    // a new try starts from nothing. Streamed: handed on as they come; a new try goes on after
    // the bytes already handed on.
    wholeSink: function(file) {
      var chunks = [];
      return {
        delivered: function() { return 0; },
        restart: function() { chunks = []; },
        deliver: function(bytes) { chunks.push(bytes); },
        finish: function() {
          var length = chunks.reduce(function(sum, c) { return sum + c.length; }, 0);
          var whole = new Uint8Array(length);
          var at = 0;
          chunks.forEach(function(c) { whole.set(c, at); at += c.length; });
          chunks = [];
          var slash = file.lastIndexOf('/');
          if (slash > 0) FS.mkdirTree(file.substring(0, slash));
          FS.writeFile(file, whole);
        },
        fail: function() { chunks = []; },
      };
    },

    streamSink: function(reader) {
      var sent = 0;
      return {
        delivered: function() { return sent; },
        restart: function() {},
        deliver: function(bytes) { sent += bytes.length; reader.chunk(bytes); },
        finish: function() { reader.end(); },
        fail: function() { reader.fail(); },
      };
    },

    // Sends the gzip stream's bytes, as they unpack, to `deliver`.
    unpacker: function(deliver) {
      var stream = new DecompressionStream('gzip');
      var writer = stream.writable.getWriter();
      var reader = stream.readable.getReader();
      var pump = (async function() {
        for (;;) {
          var part = await reader.read();
          if (part.done) return;
          deliver(part.value);
        }
      })();
      pump.catch(function() {});
      return {
        write: function(bytes) { return writer.write(bytes); },
        close: async function() { await writer.close(); await pump; },
        abort: function() { writer.abort().catch(function() {}); },
      };
    },

    // One request for `url`. Resolves to { done: true }, { paused: true } once `stopAt` bytes
    // (when given) have been handed on and more are to come, or { retry, problem, notCopy }: retry
    // when the failure may pass, notCopy when a gzip copy's answer turned out not to be one.
    attempt: async function(url, entry, sink, isCopy, stopAt) {
      var controller = new AbortController();
      var stalled = false;
      var timer = 0;
      var arm = function() {
        clearTimeout(timer);
        timer = setTimeout(function() { stalled = true; controller.abort(); }, ShowPage.StallMs);
      };
      sink.restart();
      var skip = sink.delivered();
      var headers = {};
      if (skip > 0 || stopAt) headers['Range'] = 'bytes=' + skip + '-' + (stopAt ? stopAt - 1 : '');
      var counted = 0;
      var unpack = null;
      var badCopy = false;
      arm();
      try {
        var response = await fetch(url, { cache: 'no-cache', signal: controller.signal, headers: headers });
        // Asked for the rest of a file of which nothing is left.
        if (response.status === 416 && skip > 0 && !stopAt) {
          clearTimeout(timer);
          return { done: true };
        }
        if (!response.ok) {
          clearTimeout(timer);
          return { retry: ShowPage.transient(response.status), problem: ShowPage.statusText(response.status),
                   notCopy: isCopy && !ShowPage.transient(response.status) };
        }
        // A server that takes ranges sends only the part asked for; one that does not sends it
        // all, and the part handed on already is skipped.
        var range = /^bytes (\d+)-(\d+)\/(\d+)/.exec(response.headers.get('Content-Range') || '');
        var ranged = response.status === 206 && range && Number(range[1]) === skip;
        if (ranged) {
          skip = 0;
          if (entry.size === null) entry.size = Number(range[3]);
        }
        // With a Content-Encoding the browser unpacks the body, whose size unpacked nobody tells
        // before it is in: it counts by its unpacked bytes.
        var encoding = (response.headers.get('Content-Encoding') || 'identity').toLowerCase();
        var encoded = encoding !== 'identity';
        var length = Number(response.headers.get('Content-Length'));
        if (entry.size === null && length > 0 && !encoded && !ranged) entry.size = length;
        entry.state = 'arriving';
        var reader = response.body.getReader();
        var head = null; // a copy's first bytes, until they say whether it is gzip
        for (;;) {
          var part = await reader.read();
          if (part.done) break;
          arm();
          var bytes = part.value;
          entry.arrived += bytes.length;
          counted += bytes.length;
          ShowPage.progress();
          if (isCopy && !unpack && !encoded) {
            head = head ? ShowPage.joined(head, bytes) : bytes;
            if (head.length < 2) continue;
            // A copy is gzip; anything else (a host's page for every unknown path) is not one.
            if (head[0] !== 0x1f || head[1] !== 0x8b) {
              controller.abort();
              entry.arrived -= counted;
              return { retry: false, problem: 'not a gzip file', notCopy: true };
            }
            unpack = ShowPage.unpacker(sink.deliver);
            bytes = head;
          }
          if (unpack) {
            await unpack.write(bytes).catch(function(e) { badCopy = true; throw e; });
            continue;
          }
          if (skip > 0) {
            if (bytes.length <= skip) {
              skip -= bytes.length;
              continue;
            }
            bytes = bytes.subarray(skip);
            skip = 0;
          }
          sink.deliver(bytes);
          if (stopAt && sink.delivered() >= stopAt) break;
        }
        var more = ranged ? Number(range[2]) + 1 < Number(range[3])
                          : sink.delivered() >= stopAt && !(entry.size !== null && sink.delivered() >= entry.size);
        if (stopAt && more) {
          clearTimeout(timer);
          controller.abort();
          return { paused: true };
        }
        if (unpack) await unpack.close().catch(function(e) { badCopy = true; throw e; });
        clearTimeout(timer);
        return { done: true };
      } catch (error) {
        clearTimeout(timer);
        entry.arrived -= counted;
        if (unpack) unpack.abort();
        // A copy that does not unpack: the plain file will do.
        if (badCopy) return { retry: false, problem: 'not a gzip file', notCopy: true };
        var problem = stalled ? 'no data for ' + ShowPage.StallMs / 1000 + ' s'
                              : counted > 0 ? 'the connection broke off' : 'the connection failed';
        return { retry: true, problem: problem };
      }
    },

    joined: function(a, b) {
      var c = new Uint8Array(a.length + b.length);
      c.set(a, 0);
      c.set(b, a.length);
      return c;
    },

    // Tries `url` until it is in (or its first `stopAt` bytes are, where given) or it cannot be
    // had: { done }, { paused } or { problem, notCopy }.
    tryUrl: async function(url, entry, sink, isCopy, stopAt) {
      for (var tries = 1; ; tries++) {
        var result = await ShowPage.attempt(url, entry, sink, isCopy, stopAt);
        if (result.done || result.paused || !result.retry) return result;
        if (tries > ShowPage.RetryPausesMs.length) {
          return { problem: result.problem + ', ' + tries + ' tries' };
        }
        console.warn(url + ': ' + result.problem + '; trying again');
        await ShowPage.sleep(ShowPage.RetryPausesMs[tries - 1]);
      }
    },

    // Resolves to '' once `file` is in, or to why it could not be had.
    load: async function(file, entry, how) {
      var reader = how.streamed && Module.showFileReaders && Module.showFileReaders[file];
      var sink = reader ? ShowPage.streamSink(reader) : ShowPage.wholeSink(file);
      try {
        // A streamed file's copy would have to unpack from its start on every new try: plain.
        if (how.gzipCopy && !reader && typeof DecompressionStream === 'function') {
          var copy = await ShowPage.tryUrl(file + '.gz', entry, sink, true);
          if (copy.done) {
            sink.finish();
            return '';
          }
          // The server failed: the plain file would fare no better. No copy: take the plain file.
          if (!copy.notCopy) return copy.problem;
          entry.size = null;
          entry.arrived = 0;
        }
        // A streamed file that is needed only in part: its first part, and the rest once the other
        // needed files are in, so that it takes none of the line from them meanwhile.
        var firstPart = reader && how.needed && !ShowPage.wantsWhole(entry);
        var plain = await ShowPage.tryUrl(file, entry, sink, false,
                                          firstPart ? ShowPage.StreamFirstPartBytes : 0);
        if (plain.paused) {
          // A reader that turns out to need all of it before it can begin goes on at once.
          if (!ShowPage.wantsWhole(entry)) {
            entry.waiting = true;
            await ShowPage.othersIn();
            entry.waiting = false;
          }
          plain = await ShowPage.tryUrl(file, entry, sink, false, 0);
        }
        if (plain.done) {
          sink.finish();
          return '';
        }
        return plain.problem;
      } catch (error) {
        // The file system or a reader refused the bytes.
        return 'could not be kept (' + error + ')';
      }
    },

    // Whether a streamed file's reader needs the whole file before it can begin
    // (reader.wantsWhole(), where it says).
    wantsWhole: function(entry) {
      return !!(entry.reader && entry.reader.wantsWhole && entry.reader.wantsWhole());
    },

    // Resolves once every needed file but those waiting for it is in (or failed).
    othersIn: function() {
      return new Promise(function(resolve) {
        ShowPage.waiters.push(resolve);
        ShowPage.wakeWaiters();
      });
    },

    wakeWaiters: function() {
      for (var file in ShowPage.files) {
        var entry = ShowPage.files[file];
        if (entry.needed && !entry.waiting && (entry.state === 'fetching' || entry.state === 'arriving')) return;
      }
      var waiters = ShowPage.waiters;
      ShowPage.waiters = [];
      waiters.forEach(function(resolve) { resolve(); });
    },

    fetchFile: function(file, how) {
      if (ShowPage.files[file]) return;
      var entry = ShowPage.files[file] = {
        state: 'fetching', problem: '', needed: how.needed, streamed: how.streamed,
        size: null, arrived: 0, waiting: false,
        reader: how.streamed && Module.showFileReaders ? Module.showFileReaders[file] || null : null,
      };
      ShowPage.fetching++;
      ShowPage.load(file, entry, how).then(function(problem) {
        ShowPage.fetching--;
        if (problem) {
          entry.state = 'failed';
          entry.problem = problem;
          var reader = how.streamed && Module.showFileReaders && Module.showFileReaders[file];
          if (reader) reader.fail();
          console.warn('not fetched: ' + file + ' (' + problem + ')');
        } else {
          entry.state = 'arrived';
          if (entry.size === null) entry.size = entry.arrived;
        }
        ShowPage.progress();
        ShowPage.wakeWaiters();
      });
    },

    // The bar: bytes arrived of the bytes needed, never moving back. A file whose size the server
    // has not told yet counts as the mean of those it has.
    progress: function() {
      var known = 0;
      var knownFiles = 0;
      var unknownFiles = 0;
      var arrived = 0;
      for (var file in ShowPage.files) {
        var entry = ShowPage.files[file];
        if (!entry.needed) continue;
        var part = entry.size;
        if (part !== null && entry.streamed && !ShowPage.wantsWhole(entry)) {
          part = Math.min(part, ShowPage.StreamFirstPartBytes);
        }
        if (part === null) {
          unknownFiles++;
          arrived += entry.arrived;
        } else {
          known += part;
          knownFiles++;
          arrived += Math.min(entry.arrived, part);
        }
      }
      var mean = knownFiles > 0 ? known / knownFiles : ShowPage.StreamFirstPartBytes;
      var needed = known + unknownFiles * mean;
      var fraction = needed > 0 ? Math.min(1, arrived / needed) : 0;
      // A thousandth at least, so that a burst of small reads does not redraw the bar each time.
      if (fraction <= ShowPage.shownFraction || (fraction < 1 && fraction < ShowPage.shownFraction + 0.001)) return;
      ShowPage.shownFraction = fraction;
      if (Module.page && Module.page.progress) Module.page.progress(fraction, arrived, needed);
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
  showPageFetch: function(path, gzipCopy, streamed, needed) {
    ShowPage.fetchFile(UTF8ToString(path), { gzipCopy: !!gzipCopy, streamed: !!streamed, needed: !!needed });
  },

  showPageFileState__deps: ['$ShowPage'],
  showPageFileState: function(path) {
    var entry = ShowPage.files[UTF8ToString(path)];
    if (!entry) return 0;
    return { fetching: 1, arriving: 2, arrived: 3, failed: 4 }[entry.state];
  },

  showPageFileProblem__deps: ['$ShowPage'],
  showPageFileProblem: function(path) {
    var entry = ShowPage.files[UTF8ToString(path)];
    var text = entry ? entry.problem : '';
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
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
