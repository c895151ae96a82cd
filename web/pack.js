// A pack of one's own for the page: a zip (of a folder that holds data/, or of data/ itself) or a
// folder's files, read in the browser with no server. A pack is untrusted: each file is unpacked
// within bounds (EntryCap for one file, TotalCap for the files the show reads together, never past
// the size its entry states), so that a hostile zip stops the page with a sentence and leaves the
// tab usable. Zips are read with the browser's own DecompressionStream ('deflate-raw') behind a
// reader of the zip's directory of our own: the page has no build step to bring a library in, and
// a stream lets every unpacked byte be counted as it comes.
//
// A pack is { name, read(path) }: read('data/zvq.tga') resolves to the file's bytes or rejects
// with { packProblem } saying why, for a person ("not in mypack.zip").
(function() {
  'use strict';

  var MiB = 1024 * 1024;
  // The largest file the page takes from a pack: a picture of 8192 x 8192 at 32 bits, which is
  // as large as phones' graphics take; the page holds a picture twice while it reads it (its
  // bytes and its pixels), and a tab gets a few hundred MiB on a phone.
  var EntryCap = 256 * MiB;
  // All the files the show reads, together: 17 times the default pack.
  var TotalCap = 512 * MiB;

  function problem(text) {
    return { packProblem: text };
  }

  function mib(bytes) {
    return (bytes / MiB).toFixed(bytes < 10 * MiB ? 1 : 0) + ' MiB';
  }

  // Where a pack's data/ is, given its file names ("a/b.tga" from the top): the folder of the
  // shallowest "data/" that holds a file; else the shallowest folder that holds a file the show
  // reads, a picture or a sound (a zip of data/'s contents); null when there is none.
  function dataFolder(names) {
    var best = null;
    var depth = function(p) { return p.split('/').length; };
    names.forEach(function(name) {
      var match = /^(.*\/)?data\/[^/]+$/.exec(name);
      if (match) {
        var folder = (match[1] || '') + 'data/';
        if (best === null || depth(folder) < depth(best)) best = folder;
      }
    });
    if (best !== null) return best;
    names.forEach(function(name) {
      if (/\.(tga|mp3|wav)$/i.test(name)) {
        var folder = name.substring(0, name.lastIndexOf('/') + 1);
        if (best === null || depth(folder) < depth(best)) best = folder;
      }
    });
    return best;
  }

  // Names a program of another system leaves in a zip, which are not the pack's.
  function ignored(name) {
    return /(^|\/)(__MACOSX|\.DS_Store)(\/|$)/.test(name) || /\/$/.test(name);
  }

  // A pack over `entries` (name -> { size, read() }), its files found under its data/ folder.
  function makePack(name, entries) {
    var names = Object.keys(entries).filter(function(n) { return !ignored(n); });
    var folder = dataFolder(names);
    var total = 0;
    var files = {};
    names.forEach(function(n) {
      if (folder !== null && n.indexOf(folder) === 0 && n.indexOf('/', folder.length) < 0) {
        files['data/' + n.substring(folder.length)] = entries[n];
        total += entries[n].size;
      }
    });
    return {
      name: name,
      folder: folder,
      totalBytes: total,
      read: function(path) {
        var entry = files[path];
        if (!entry) return Promise.reject(problem('not in ' + name));
        if (entry.size > EntryCap) {
          return Promise.reject(problem('in ' + name + ' is ' + mib(entry.size) +
                                        ', more than the page takes of one file (' + mib(EntryCap) + ')'));
        }
        if (total > TotalCap) {
          return Promise.reject(problem('in ' + name + ': the pack\'s files come to ' + mib(total) +
                                        ', more than the page takes (' + mib(TotalCap) + ')'));
        }
        return entry.read().catch(function(error) {
          throw error && error.packProblem ? error : problem('could not be read from ' + name + ' (' + error + ')');
        });
      },
    };
  }

  function u16(b, at) { return b[at] | (b[at + 1] << 8); }
  function u32(b, at) { return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0; }

  // Unpacks a deflated entry, refusing it as soon as it makes more than `size` bytes.
  async function inflate(data, size, label) {
    var stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    var reader = stream.getReader();
    var out = new Uint8Array(size);
    var at = 0;
    try {
      for (;;) {
        var part = await reader.read();
        if (part.done) break;
        if (at + part.value.length > size) {
          reader.cancel().catch(function() {});
          throw problem(label + ' unpacks past the ' + size + ' bytes its entry states');
        }
        out.set(part.value, at);
        at += part.value.length;
      }
    } catch (error) {
      if (error && error.packProblem) throw error;
      throw problem(label + ' does not unpack (' + error + ')');
    }
    if (at !== size) throw problem(label + ' unpacks to ' + at + ' bytes, not the ' + size + ' its entry states');
    return out;
  }

  // The zip in `bytes`: its central directory, each entry readable on demand. Rejects a file that
  // is not a zip, and entries this reader does not take (encrypted, zip64, other methods).
  function openZip(bytes, name) {
    var problemOf = function(text) { return problem(name + ' ' + text); };
    var end = -1;
    for (var i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
      if (u32(bytes, i) === 0x06054b50) {
        end = i;
        break;
      }
    }
    if (end < 0) return Promise.reject(problemOf('is not a zip file'));
    var count = u16(bytes, end + 10);
    var directorySize = u32(bytes, end + 12);
    var at = u32(bytes, end + 16);
    if (count === 0xffff || at === 0xffffffff || at + directorySize > end) {
      return Promise.reject(problemOf('is a zip this page cannot read (zip64, or damaged)'));
    }
    var entries = {};
    for (var k = 0; k < count; k++) {
      if (at + 46 > end || u32(bytes, at) !== 0x02014b50) return Promise.reject(problemOf('has a damaged directory'));
      var flags = u16(bytes, at + 8);
      var method = u16(bytes, at + 10);
      var packed = u32(bytes, at + 20);
      var size = u32(bytes, at + 24);
      var nameLength = u16(bytes, at + 28);
      var skip = nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
      var local = u32(bytes, at + 42);
      var entryName = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + skip;
      (function(entryName, flags, method, packed, size, local) {
        var label = 'in ' + name;
        entries[entryName] = {
          size: size,
          read: function() {
            if (flags & 1) return Promise.reject(problem(label + ' is encrypted'));
            if (packed === 0xffffffff || size === 0xffffffff) return Promise.reject(problem(label + ' is a zip64 entry'));
            if (local + 30 > bytes.length || u32(bytes, local) !== 0x04034b50) {
              return Promise.reject(problem(label + ' is damaged'));
            }
            var from = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
            if (from + packed > bytes.length) return Promise.reject(problem(label + ' is cut short'));
            var data = bytes.subarray(from, from + packed);
            if (method === 0) {
              if (packed !== size) return Promise.reject(problem(label + ' is damaged'));
              return Promise.resolve(data.slice());
            }
            if (method !== 8) return Promise.reject(problem(label + ' is packed in a way this page cannot read (method ' + method + ')'));
            return inflate(data, size, label);
          },
        };
      })(entryName, flags, method, packed, size, local);
    }
    return Promise.resolve(makePack(name, entries));
  }

  // A pack over files a person chose or dropped: [{ path (from the top of what was chosen),
  // file (a File or Blob) }], or one zip.
  function fromFiles(list, name) {
    if (list.length === 1 && /\.zip$/i.test(list[0].path)) {
      return list[0].file.arrayBuffer().then(function(buffer) {
        return openZip(new Uint8Array(buffer), list[0].path.replace(/^.*\//, ''));
      });
    }
    var entries = {};
    list.forEach(function(item) {
      entries[item.path] = {
        size: item.file.size,
        read: function() {
          return item.file.arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); });
        },
      };
    });
    return Promise.resolve(makePack(name, entries));
  }

  // A dropped or chosen pack is kept in the browser's own storage (IndexedDB) for the page that
  // plays it: the page loads again with ?pack=dropped, with a fresh program.
  var Store = 'show-pack';
  function database() {
    return new Promise(function(resolve, reject) {
      var request = indexedDB.open(Store, 1);
      request.onupgradeneeded = function() { request.result.createObjectStore('pack'); };
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function() { reject(request.error); };
    });
  }
  function keep(list, name) {
    return database().then(function(db) {
      return new Promise(function(resolve, reject) {
        var transaction = db.transaction('pack', 'readwrite');
        transaction.objectStore('pack').put({ name: name, list: list }, 'dropped');
        transaction.oncomplete = function() { resolve(); };
        transaction.onerror = function() { reject(transaction.error); };
      });
    });
  }
  function kept() {
    return database().then(function(db) {
      return new Promise(function(resolve, reject) {
        var request = db.transaction('pack').objectStore('pack').get('dropped');
        request.onsuccess = function() { resolve(request.result || null); };
        request.onerror = function() { reject(request.error); };
      });
    });
  }

  window.ShowPack = {
    EntryCap: EntryCap,
    TotalCap: TotalCap,
    dataFolder: dataFolder,
    openZip: openZip,
    fromFiles: fromFiles,
    keep: keep,
    kept: kept,
  };
})();
