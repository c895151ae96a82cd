// The page's requests (PageFetchWeb.js decides which and when): one file from an address, tried
// again where the failure may pass, unpacked where it is a gzip copy, into a sink that keeps it
// whole for the program's file system or hands it on as it comes to a streamed file's reader.
mergeInto(LibraryManager.library, {
  $ShowRequest__deps: ['$FS'],
  $ShowRequest: {
    // A failed request is tried again after each of these pauses, then counts as failed.
    RetryPausesMs: [1000, 2000],
    // A response that sends nothing for this long is given up and tried again.
    StallMs: 20000,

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

    joined: function(chunks) {
      var length = chunks.reduce(function(sum, c) { return sum + c.length; }, 0);
      var all = new Uint8Array(length);
      var at = 0;
      chunks.forEach(function(c) { all.set(c, at); at += c.length; });
      return all;
    },

    // Where a file's bytes go. Whole: collected, then written to the file system once complete;
    // a new try starts from nothing. Streamed: handed on as they come; a new try goes on after
    // the bytes already handed on.
    wholeSink: function(file) {
      var chunks = [];
      var length = 0;
      return {
        delivered: function() { return 0; },
        length: function() { return length; },
        restart: function() { chunks = []; length = 0; },
        deliver: function(bytes) { chunks.push(bytes); length += bytes.length; },
        finish: function() {
          var whole = ShowRequest.joined(chunks);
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
        length: function() { return sent; },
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

    // A request the page made before the program ran (Module.showPrefetched: "METHOD url" ->
    // { response (a promise of it), controller }), taken by the first request of that method for
    // that address, once.
    prefetched: function(method, url) {
      var early = Module.showPrefetched;
      var key = method + ' ' + url;
      if (!early || !early[key]) return null;
      var request = early[key];
      delete early[key];
      return request;
    },

    // One request for `url`, counting its bytes in `entry` (arrived, size, state; it calls
    // entry.onBytes() as they come, and awaits entry.hold(bytesHandedOn) where that gives a
    // promise). Resolves to { done: true, lastModified }, or { retry, problem,
    // notCopy }: retry when the failure may pass, notCopy when a gzip copy's answer turned out not
    // to be one.
    attempt: async function(url, entry, sink, isCopy) {
      var early = sink.delivered() === 0 ? ShowRequest.prefetched('GET', url) : null;
      var controller = early ? early.controller : new AbortController();
      var stalled = false;
      var timer = 0;
      var arm = function() {
        clearTimeout(timer);
        timer = setTimeout(function() { stalled = true; controller.abort(); }, ShowRequest.StallMs);
      };
      sink.restart();
      var skip = sink.delivered();
      var headers = {};
      if (skip > 0) headers['Range'] = 'bytes=' + skip + '-';
      var counted = 0;
      var unpack = null;
      var badCopy = false;
      arm();
      try {
        var response = early ? await early.response
                             : await fetch(url, { cache: 'no-cache', signal: controller.signal, headers: headers });
        // Asked for the rest of a file of which nothing is left.
        if (response.status === 416 && skip > 0) {
          clearTimeout(timer);
          return { done: true };
        }
        if (!response.ok) {
          clearTimeout(timer);
          return { retry: ShowRequest.transient(response.status), problem: ShowRequest.statusText(response.status),
                   notCopy: isCopy && !ShowRequest.transient(response.status) };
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
          // The fetch may hold back here (a streamed file whose needed part is in).
          if (entry.hold) {
            var held = entry.hold(sink.delivered());
            if (held) {
              clearTimeout(timer);
              await held;
              arm();
            }
          }
          var part = await reader.read();
          if (part.done) break;
          arm();
          var bytes = part.value;
          entry.arrived += bytes.length;
          counted += bytes.length;
          if (entry.onBytes) entry.onBytes();
          if (isCopy && !unpack && !encoded) {
            head = head ? ShowRequest.joined([head, bytes]) : bytes;
            if (head.length < 2) continue;
            // A copy is gzip; anything else (a host's page for every unknown path) is not one.
            if (head[0] !== 0x1f || head[1] !== 0x8b) {
              controller.abort();
              entry.arrived -= counted;
              return { retry: false, problem: 'not a gzip file', notCopy: true };
            }
            unpack = ShowRequest.unpacker(sink.deliver);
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
        }
        if (unpack) await unpack.close().catch(function(e) { badCopy = true; throw e; });
        clearTimeout(timer);
        return { done: true, lastModified: Date.parse(response.headers.get('Last-Modified') || '') };
      } catch (error) {
        clearTimeout(timer);
        entry.arrived -= counted;
        if (unpack) unpack.abort();
        // A copy that does not unpack: the plain file will do.
        if (badCopy) return { retry: false, problem: 'not a gzip file', notCopy: true };
        var problem = stalled ? 'no data for ' + ShowRequest.StallMs / 1000 + ' s'
                              : counted > 0 ? 'the connection broke off' : 'the connection failed';
        return { retry: true, problem: problem };
      }
    },

    // Tries `url` until it is in or it cannot be had: { done } or { problem, notCopy }.
    tryUrl: async function(url, entry, sink, isCopy) {
      for (var tries = 1; ; tries++) {
        var result = await ShowRequest.attempt(url, entry, sink, isCopy);
        if (result.done || !result.retry) return result;
        if (tries > ShowRequest.RetryPausesMs.length) {
          return { problem: result.problem + ', ' + tries + ' tries' };
        }
        console.warn(url + ': ' + result.problem + '; trying again');
        await ShowRequest.sleep(ShowRequest.RetryPausesMs[tries - 1]);
      }
    },

    // What the server says of the plain file beside a gzip copy: { lastModified, size }, or null.
    plainHead: function(url) {
      var early = ShowRequest.prefetched('HEAD', url);
      var asked = early ? early.response : fetch(url, { method: 'HEAD', cache: 'no-cache' });
      return asked.then(function(response) {
        if (!response.ok) return null;
        var encoded = (response.headers.get('Content-Encoding') || 'identity').toLowerCase() !== 'identity';
        var length = Number(response.headers.get('Content-Length'));
        return { lastModified: Date.parse(response.headers.get('Last-Modified') || ''),
                 size: !encoded && length > 0 ? length : null };
      }, function() { return null; });
    },
  },
});
