// The page's fetches (PageWeb.cpp): the show's files from beside the page, from a pack's folder by
// address, or from a pack in memory (a zip, a dropped folder: web/pack.js), into the program's
// file system or to a streamed file's reader.
//
// Files go in the order the program asks for them (its `order`): those the prompt needs first and
// alone, then at most ParallelFetches at a time, lowest order first; a streamed file (the music)
// runs beside them from the start, and holds back once its needed part is in until the other
// needed files are. The page may give Module.showFileSizes (files.json: path -> { size, gz }), so
// that the bar knows every needed file's size before its first byte; and Module.page with
// progress(arrivedBytes, neededBytes) for its bar and fileProgress(path, arrived, size).
mergeInto(LibraryManager.library, {
  $ShowFetch__deps: ['$FS', '$ShowRequest'],
  $ShowFetch: {
    // path -> { state: 'queued' | 'fetching' | 'arriving' | 'arrived' | 'failed', problem, needed,
    //           neededBytes (of a streamed one, 0 for all), streamed, order, size (bytes of the
    //           whole file as they come: on the wire, or unpacked where the server compresses it
    //           on the way; null until known), arrived (bytes of it so far), reader, holding }
    files: {},
    queue: [],
    running: 0,
    fetching: 0,
    shownArrived: 0,
    waiters: [],
    // Where the files come from: null for beside the page; { base } for a folder by address;
    // { pack } for a pack in memory; { zipUrl } for a zip by address, a pack once it is in.
    source: null,
    packReady: null,

    ParallelFetches: 3,

    // The pack the page was given (Module.showPackSource, from web/pack.js), or none.
    init: function() {
      if (ShowFetch.source !== null) return;
      var given = Module.showPackSource || null;
      ShowFetch.source = given || {};
      if (given && given.zipUrl) {
        var entry = ShowFetch.newEntry(given.zipName, { needed: true, order: -1 });
        ShowFetch.fetching++;
        var chunks = [];
        var sink = {
          delivered: function() { return 0; },
          restart: function() { chunks = []; },
          deliver: function(bytes) { chunks.push(bytes); },
          finish: function() {},
          fail: function() {},
        };
        ShowFetch.packReady = ShowRequest.tryUrl(given.zipUrl, entry, sink, false).then(function(result) {
          ShowFetch.fetching--;
          if (!result.done) throw new Error(result.problem);
          entry.state = 'arrived';
          return ShowPack.openZip(ShowRequest.joined(chunks), given.zipName);
        }).then(function(pack) {
          ShowFetch.source = { pack: pack };
        }, function(error) {
          entry.state = 'failed';
          ShowFetch.source = { broken: error && error.packProblem ? error.packProblem : String(error.message || error) };
        });
      }
    },


    newEntry: function(file, how) {
      var sizes = Module.showFileSizes && Module.showFileSizes[file];
      var listed = sizes ? (how.gzipCopy && sizes.gz && !ShowFetch.source.pack ? sizes.gz : sizes.size) : null;
      var entry = ShowFetch.files[file] = {
        state: 'queued', problem: '', needed: !!how.needed, neededBytes: how.neededBytes || 0,
        streamed: !!how.streamed, order: how.order || 0, size: null, listed: listed || null,
        arrived: 0, holding: false, held: false,
        reader: how.streamed && Module.showFileReaders ? Module.showFileReaders[file] || null : null,
        onBytes: function() { ShowFetch.progress(file, entry); },
        // A streamed file whose needed part is in waits for the other needed files, once.
        hold: function(handedOn) {
          if (!entry.needed || !entry.neededBytes || entry.held || handedOn < entry.neededBytes ||
              ShowFetch.wantsWhole(entry)) {
            return null;
          }
          entry.held = entry.holding = true;
          ShowFetch.progress(file, entry);
          return ShowFetch.othersIn().then(function() { entry.holding = false; });
        },
      };
      return entry;
    },

    // The address of `file` where the files come from.
    urlOf: function(file) {
      return ShowFetch.source.base ? new URL(file, ShowFetch.source.base).href : file;
    },

    // Resolves to '' once `file` is in, or to why it could not be had.
    load: async function(file, entry, how) {
      var sink = entry.reader ? ShowRequest.streamSink(entry.reader) : ShowRequest.wholeSink(file);
      try {
        if (ShowFetch.packReady) await ShowFetch.packReady;
        var source = ShowFetch.source;
        if (source.broken) return source.broken;
        if (source.pack) {
          entry.state = 'arriving';
          var bytes = await source.pack.read(file);
          entry.size = entry.arrived = bytes.length;
          sink.deliver(bytes);
          sink.finish();
          return '';
        }
        var url = ShowFetch.urlOf(file);
        // A streamed file's copy would have to unpack from its start on every new try: plain.
        if (how.gzipCopy && !entry.reader && typeof DecompressionStream === 'function') {
          var plain = ShowRequest.plainHead(url);
          var copy = await ShowRequest.tryUrl(url + '.gz', entry, sink, true);
          if (copy.done) {
            // A copy older than its picture, or of another size unpacked, is not the picture
            // any more (the picture was saved again since the copy was made).
            var head = await plain;
            var stale = head && ((head.lastModified > copy.lastModified) ||
                                 (head.size !== null && head.size !== sink.length()));
            if (!stale) {
              sink.finish();
              return '';
            }
            console.warn(file + '.gz is not the picture beside it (older, or another size): ' +
                         'taking ' + file + ' itself');
          } else if (!copy.notCopy) {
            // The server failed: the plain file would fare no better.
            return copy.problem;
          }
          // No copy, or a stale one: take the plain file.
          entry.size = null;
          entry.listed = null;
          entry.arrived = 0;
          sink.restart();
        }
        var result = await ShowRequest.tryUrl(url, entry, sink, false);
        if (result.done) {
          sink.finish();
          return '';
        }
        return result.problem;
      } catch (error) {
        // A pack that cannot give the file, or the file system or a reader refused the bytes.
        return error && error.packProblem ? error.packProblem : 'could not be kept (' + error + ')';
      }
    },

    // Whether a streamed file's reader needs the whole file before it can begin
    // (reader.wantsWhole(), where it says).
    wantsWhole: function(entry) {
      return !!(entry.reader && entry.reader.wantsWhole && entry.reader.wantsWhole());
    },

    // Whether `entry` holds the prompt back: needed, and not in (its needed part, for a streamed
    // one whose reader can begin on a part).
    pending: function(entry) {
      if (!entry.needed || entry.state === 'arrived' || entry.state === 'failed') return false;
      if (entry.neededBytes && !ShowFetch.wantsWhole(entry)) {
        return entry.arrived < entry.neededBytes && !entry.holding;
      }
      return true;
    },

    neededIn: function() {
      for (var file in ShowFetch.files) {
        if (ShowFetch.pending(ShowFetch.files[file])) return false;
      }
      return true;
    },

    // Resolves once every needed file but those waiting for it is in (or failed).
    othersIn: function() {
      return new Promise(function(resolve) {
        ShowFetch.waiters.push(resolve);
        ShowFetch.wake();
      });
    },

    wake: function() {
      if (!ShowFetch.neededIn()) return;
      var waiters = ShowFetch.waiters;
      ShowFetch.waiters = [];
      waiters.forEach(function(resolve) { resolve(); });
      ShowFetch.pump();
    },

    // Starts what the order allows: a streamed file at once; the needed files before any other;
    // then the lowest orders, ParallelFetches at a time.
    pump: function() {
      ShowFetch.queue.sort(function(a, b) { return a.entry.order - b.entry.order; });
      while (ShowFetch.queue.length) {
        var next = ShowFetch.queue[0];
        var first = next.entry.needed || next.entry.streamed;
        if (!first && (ShowFetch.running >= ShowFetch.ParallelFetches || !ShowFetch.neededIn())) return;
        ShowFetch.queue.shift();
        ShowFetch.start(next.file, next.entry, next.how);
      }
    },

    start: function(file, entry, how) {
      var counts = !entry.streamed;
      if (counts) ShowFetch.running++;
      entry.state = 'fetching';
      ShowFetch.load(file, entry, how).then(function(problem) {
        if (counts) ShowFetch.running--;
        ShowFetch.fetching--;
        if (problem) {
          entry.state = 'failed';
          entry.problem = problem;
          if (entry.reader) entry.reader.fail();
          console.warn('not fetched: ' + file + ' (' + problem + ')');
        } else {
          entry.state = 'arrived';
          if (entry.size === null) entry.size = entry.arrived;
        }
        ShowFetch.progress(file, entry);
        ShowFetch.wake();
        ShowFetch.pump();
      });
    },

    fetchFile: function(file, how) {
      ShowFetch.init();
      if (ShowFetch.files[file]) return;
      var entry = ShowFetch.newEntry(file, how);
      ShowFetch.fetching++;
      ShowFetch.queue.push({ file: file, entry: entry, how: how });
      ShowFetch.pump();
    },

    // The bytes a needed file counts with in the bar: its needed part, or its size as the server
    // or the list tells it; null while nobody has.
    neededPart: function(entry) {
      var size = entry.size !== null ? entry.size : entry.listed;
      if (entry.neededBytes && !ShowFetch.wantsWhole(entry)) {
        return size === null ? entry.neededBytes : Math.min(size, entry.neededBytes);
      }
      return size;
    },

    // The bar: bytes arrived of the bytes the prompt needs, never moving back. A file whose size
    // nobody has told yet counts as the mean of those known.
    progress: function(file, changed) {
      if (Module.page && Module.page.fileProgress && changed) {
        Module.page.fileProgress(file, changed.arrived, changed.size !== null ? changed.size : changed.listed);
      }
      var known = 0;
      var knownFiles = 0;
      var unknownFiles = 0;
      var arrived = 0;
      for (var name in ShowFetch.files) {
        var entry = ShowFetch.files[name];
        if (!entry.needed) continue;
        var part = ShowFetch.neededPart(entry);
        if (part === null) {
          unknownFiles++;
          arrived += entry.arrived;
        } else {
          known += part;
          knownFiles++;
          arrived += Math.min(entry.arrived, part);
        }
      }
      var mean = knownFiles > 0 ? known / knownFiles : 256 * 1024;
      var needed = Math.max(known + unknownFiles * mean, arrived);
      if (Module.page && Module.page.progress) Module.page.progress(arrived, needed);
    },
  },

  showPageFetch__deps: ['$ShowFetch'],
  showPageFetch: function(path, gzipCopy, streamed, needed, neededBytes, order) {
    ShowFetch.fetchFile(UTF8ToString(path), { gzipCopy: !!gzipCopy, streamed: !!streamed, needed: !!needed,
                                              neededBytes: neededBytes >>> 0, order: order });
  },

  showPageFileState__deps: ['$ShowFetch'],
  showPageFileState: function(path) {
    var entry = ShowFetch.files[UTF8ToString(path)];
    if (!entry) return 0;
    return { queued: 1, fetching: 1, arriving: 2, arrived: 3, failed: 4 }[entry.state];
  },

  showPageFileProblem__deps: ['$ShowFetch'],
  showPageFileProblem: function(path) {
    var entry = ShowFetch.files[UTF8ToString(path)];
    var text = entry ? entry.problem : '';
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
  },

  showPageFetching__deps: ['$ShowFetch'],
  showPageFetching: function() {
    return ShowFetch.fetching;
  },

  showPageNeededIn__deps: ['$ShowFetch'],
  showPageNeededIn: function() {
    return ShowFetch.neededIn() ? 1 : 0;
  },

  // A file no longer needed in the program's file system (its picture is on the GPU now).
  showPageForget__deps: ['$FS'],
  showPageForget: function(path) {
    try {
      FS.unlink(UTF8ToString(path));
    } catch (e) {}
  },
});
