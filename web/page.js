// The page around the program (show.js and show.wasm): it fetches the program itself, so that its
// one loading bar counts every byte from the first; it draws the screens, the clock line, the
// controls a touch screen needs, the file a held frame waits for, and the stop screen, which says
// in one sentence what happened and what the visitor can do before the program's own lines. It
// takes a pack of one's own by address (?pack=URL) or dropped on the page (web/pack.js). The
// program calls Module.page's functions; its standard output and error come to print and printErr.
(function() {
  'use strict';

  var $ = function(id) { return document.getElementById(id); };
  var screen = $('screen');
  var screenText = $('screen-text');
  var progress = $('progress');
  var progressBar = $('progress-bar');
  var line = $('line');
  var fatal = $('fatal');
  var params = new URLSearchParams(window.location.search);
  var lastOut = '';
  var lastErr = '';
  // Which file a stop was about, and why: shown under the program's own line.
  var stopDetail = '';
  var packName = null; // the pack played, where it is not the site's own
  var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  var texts = {
    loading: 'loading',
    start: touch ? 'tap to start' : 'click or press a key',
    again: touch ? 'tap to play again' : 'click or press a key to play again',
  };

  window.showPage = { fatalLine: null, fatalDetail: null, fatalSentence: null, lines: [],
                      scene: null, clockMs: null, waitingFor: null, heldMs: 0 };

  // The one sentence a stop screen opens with: what happened and what the visitor can do, read
  // from the file's line (or from the program's line when no file is named).
  function sentenceFor(report, detail) {
    var where = packName ? 'The pack ' + packName : 'This site';
    var text = detail || '';
    if (/: (404|410) /.test(text) || /: (404|410)$/.test(text)) {
      return where === 'This site'
        ? 'This site is missing a file the show needs (named below): whoever runs the site can put it back.'
        : where + ' is missing a file the show needs (named below): add it to the pack and try again.';
    }
    if (/connection|no data for|: 5\d\d |tries$/.test(text)) {
      return 'The link dropped while the show was loading: check your connection and load the page again.';
    }
    if (/cannot read it as a picture|larger than this page can hold/.test(text)) {
      return (packName ? 'The pack ' + packName : 'The site\'s pack') +
             ' has a bad picture (named below): replace it with one the show can read ' +
             '(show-assets check tells why) and try again.';
    }
    if (/cannot decode it as a sound/.test(text)) {
      return (packName ? 'The pack ' + packName : 'The site\'s pack') +
             ' has a sound this browser cannot play (named below): replace it and try again.';
    }
    if (/ in [^ ]+|not in |zip/.test(text)) {
      return 'This pack cannot be played (why is below): make it again, as a folder that holds ' +
             'data/ or a zip of one, and try again.';
    }
    if (/WebGL/.test(report)) return 'This browser cannot draw the show (no WebGL): try another browser.';
    return 'The show stopped on an error (below): load the page again to try once more.';
  }

  // The stop screen: the sentence, then one line a block.
  function showLines(sentence, lines, detail) {
    fatal.textContent = '';
    var add = function(text, className) {
      var block = document.createElement('div');
      block.textContent = text;
      if (className) block.className = className;
      fatal.appendChild(block);
    };
    if (sentence) add(sentence, 'sentence');
    lines.forEach(function(text) { add(text); });
    if (detail) add(detail, 'detail');
  }

  function stop(report, detail, sentence) {
    detail = detail === undefined ? stopDetail : detail;
    if (detail) console.error(detail);
    sentence = sentence || sentenceFor(report, detail);
    showLines(sentence, report ? [report] : [], detail);
    document.body.dataset.state = 'fatal';
    screen.hidden = true;
    $('controls').hidden = true;
    $('waiting').hidden = true;
    window.showPage.fatalLine = report || null;
    window.showPage.fatalDetail = detail || null;
    window.showPage.fatalSentence = sentence;
  }

  // Opened from disk, a page can fetch nothing beside it: say so at once, with what serves it.
  if (window.location.protocol === 'file:') {
    stop('', '', 'This page must be served over http: a browser will not let it read its ' +
         'program and pictures from the disk. In the folder that holds index.html, run\n\n' +
         '    python3 -m http.server 8000\n\nand open http://127.0.0.1:8000/ ' +
         '(or, in the show\'s source folder, run scripts/web serve).');
    return;
  }

  // The bar: bytes in of the bytes the prompt needs, the program's and the files'. Before the
  // program runs, the files' share is what files.json says the prompt needs.
  // The bar is drawn once files.json has answered (or failed): until then the total is unknown,
  // and a bar drawn against a guess would have to stand still later while the bytes catch up.
  var bar = { programIn: 0, programSizes: {}, dataIn: 0, dataNeeded: null, dataEstimate: 0, shown: 0,
              listed: false, prefetched: 0 };
  function programNeeded() {
    return ['show.js', 'show.wasm'].reduce(function(sum, name) { return sum + (bar.programSizes[name] || 0); }, 0);
  }
  function drawBar() {
    if (!bar.listed) return;
    // The program tells its needs file by file as it asks for them: until it has asked for all,
    // files.json's estimate stands.
    var needed = programNeeded() + Math.max(bar.dataNeeded || 0, bar.dataEstimate);
    var arrived = bar.programIn + Math.max(bar.dataIn, bar.prefetched);
    var fraction = needed > 0 ? Math.min(1, arrived / needed) : 0;
    if (fraction <= bar.shown) return;
    bar.shown = fraction;
    progressBar.style.width = (fraction * 100).toFixed(1) + '%';
    window.showPage.progress = fraction;
  }

  var waitingFor = null;
  var heldSince = 0;
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  }

  window.Module = {
    canvas: $('canvas'),
    page: {
      showScreen: function(name, detail) {
        if (name === 'none') {
          screen.hidden = true;
          return;
        }
        if (name === 'again') window.showPage.scene = window.showPage.clockMs = null;
        $('controls').hidden = true;
        document.body.classList.remove('controls');
        screenText.textContent = texts[name] + (detail ? ' ' + detail : '');
        progress.hidden = name !== 'loading';
        screen.hidden = false;
      },
      progress: function(arrived, needed) {
        bar.dataIn = arrived;
        bar.dataNeeded = needed;
        drawBar();
      },
      fileProgress: function(path, arrived, size) {
        if (path !== waitingFor) return;
        $('waiting-bar').style.width = size ? Math.min(100, (arrived / size) * 100).toFixed(1) + '%' : '0';
      },
      // A frame waits for `path` (null: no longer). showPage.heldMs adds up the time frames
      // waited, for the page's benchmark.
      waiting: function(path) {
        var now = performance.now();
        if (waitingFor && !path) window.showPage.heldMs += now - heldSince;
        if (path && !waitingFor) heldSince = now;
        waitingFor = path;
        window.showPage.waitingFor = path;
        $('waiting').hidden = !path;
        if (path) {
          $('waiting-text').textContent = 'waiting for ' + path;
          $('waiting-bar').style.width = '0';
        }
      },
      playing: function(scene, clockMs) {
        window.showPage.scene = scene;
        window.showPage.clockMs = clockMs;
      },
      setStopDetail: function(text) { stopDetail = text; },
      // The address asks for what the page cannot do: nothing runs.
      refuse: function(lines) {
        showLines(null, lines);
        screen.hidden = true;
      },
    },
    print: function(text) {
      console.log(text);
      lastOut = text;
      line.textContent = text;
      window.showPage.lines.push(text);
    },
    printErr: function(text) {
      console.error(text);
      lastErr = text;
    },
    // An asset error calls abort() right after its report, the last line on standard error;
    // an abort of the runtime's own says why itself.
    onAbort: function(what) { stop(what ? String(what) : lastErr); },
    // A sound error: its line is the last one on standard output, then exit status 1.
    onExit: function(status) {
      if (status) stop(lastOut);
    },
  };

  // Anything else that stops the program (a trap in its code) stops the page visibly too.
  window.addEventListener('error', function(event) {
    if (document.body.dataset.state !== 'fatal') stop(String(event.message));
  });

  // The controls a touch screen needs while the show plays: a tap shows them for a few seconds.
  // "Next scene" is a press of Enter and "End" one of Esc, key-down and key-up, through the
  // show's own key handling.
  var controlsTimer = 0;
  function showControls() {
    $('controls').hidden = false;
    document.body.classList.add('controls');
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(function() {
      $('controls').hidden = true;
      document.body.classList.remove('controls');
    }, 4000);
  }
  function press(keyCode) {
    if (Module._showDisplayKeyMessage) {
      Module._showDisplayKeyMessage(keyCode);
      Module._showDisplayKeyMessage(keyCode);
    }
    showControls();
  }
  window.addEventListener('pointerdown', function() {
    if (document.body.dataset.state === 'playing') showControls();
  });
  document.body.addEventListener('dblclick', function(event) {
    if (event.target === Module.canvas) toggleFullScreen();
  });
  var buttons = { 'control-next': function() { press(13); }, 'control-end': function() { press(27); },
                  'control-fullscreen': function() { toggleFullScreen(); showControls(); },
                  'fullscreen': toggleFullScreen, 'own-pack': function() { $('pack-input').click(); } };
  Object.keys(buttons).forEach(function(id) {
    var button = $(id);
    button.addEventListener('click', function(event) {
      event.stopPropagation();
      buttons[id]();
      // The focus goes back at once, so that the next key reaches the show (and Enter or Space
      // does not press the button again).
      button.blur();
    });
  });

  // A pack of one's own, chosen or dropped: kept in the browser, then the page plays it afresh.
  function playOwnPack(list, name) {
    if (!list.length) return;
    window.ShowPack.keep(list, name).then(function() {
      params.set('pack', 'dropped');
      window.location.search = params.toString();
    }, function(error) {
      stop('', '', 'This browser would not keep the pack for the page (' + error + '): serve it and give its address as ?pack=.');
    });
  }
  $('pack-input').addEventListener('change', function() {
    var file = this.files[0];
    if (file) playOwnPack([{ path: file.name, file: file }], file.name);
  });
  // Every file under a dropped folder, with its path from the top of what was dropped.
  function entriesOf(entry, prefix) {
    if (entry.isFile) {
      return new Promise(function(resolve, reject) {
        entry.file(function(file) { resolve([{ path: prefix + entry.name, file: file }]); }, reject);
      });
    }
    var reader = entry.createReader();
    var all = [];
    return new Promise(function(resolve, reject) {
      var more = function() {
        reader.readEntries(function(batch) {
          if (!batch.length) {
            Promise.all(all.map(function(e) { return entriesOf(e, prefix + entry.name + '/'); }))
              .then(function(lists) { resolve([].concat.apply([], lists)); }, reject);
            return;
          }
          all = all.concat(batch);
          more();
        }, reject);
      };
      more();
    });
  }
  window.addEventListener('dragover', function(event) {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', function() { document.body.classList.remove('dragging'); });
  window.addEventListener('drop', function(event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    var items = Array.from(event.dataTransfer.items || []);
    var entries = items.map(function(item) { return item.webkitGetAsEntry ? item.webkitGetAsEntry() : null; });
    if (entries.length && entries.every(Boolean)) {
      var name = entries.length === 1 ? entries[0].name : 'the dropped files';
      Promise.all(entries.map(function(e) { return entriesOf(e, ''); })).then(function(lists) {
        playOwnPack([].concat.apply([], lists), name);
      });
      return;
    }
    var files = Array.from(event.dataTransfer.files || []);
    playOwnPack(files.map(function(f) { return { path: f.name, file: f }; }),
                files.length === 1 ? files[0].name : 'the dropped files');
  });

  // The pack the address asks for: a zip, or a folder whose data/ is beside its address.
  function packSource() {
    var given = params.get('pack');
    if (given === null) return Promise.resolve(null);
    if (given === 'dropped') {
      return window.ShowPack.kept().then(function(kept) {
        if (!kept) throw new Error('no pack was dropped on this page: drop one again');
        packName = kept.name;
        return window.ShowPack.fromFiles(kept.list, kept.name).then(function(pack) { return { pack: pack }; });
      });
    }
    var url;
    try {
      url = new URL(given, window.location.href);
    } catch (e) {
      return Promise.reject(new Error('?pack=' + given + ' is not an address'));
    }
    var name = decodeURIComponent(url.pathname.replace(/\/+$/, '').replace(/^.*\//, '')) || url.host;
    packName = name;
    if (/\.zip$/i.test(url.pathname)) return Promise.resolve({ zipUrl: url.href, zipName: name });
    if (!/\/$/.test(url.pathname)) url.pathname += '/';
    return Promise.resolve({ base: url.href });
  }

  // One of the program's files, counting its bytes in the bar as they come: resolves to its
  // bytes, or rejects with a line that names it.
  async function fetchProgram(name) {
    for (var tries = 1; ; tries++) {
      var response = null;
      var failure = null;
      try {
        response = await fetch(name, { cache: 'no-cache' });
      } catch (error) {
        failure = 'the connection failed';
      }
      if (response && !response.ok) {
        failure = response.status + (response.status === 404 ? ' not found' : ' HTTP error');
        if (response.status < 500) throw new Error(name + ': ' + failure);
      }
      if (!failure) {
        var length = Number(response.headers.get('Content-Length'));
        var encoded = (response.headers.get('Content-Encoding') || 'identity') !== 'identity';
        if (!bar.programSizes[name] && length > 0 && !encoded) bar.programSizes[name] = length;
        var reader = response.body.getReader();
        var chunks = [];
        var counted = 0;
        try {
          for (;;) {
            var part = await reader.read();
            if (part.done) break;
            chunks.push(part.value);
            counted += part.value.length;
            bar.programIn += part.value.length;
            drawBar();
          }
          var all = new Uint8Array(counted);
          var at = 0;
          chunks.forEach(function(c) { all.set(c, at); at += c.length; });
          return all;
        } catch (error) {
          bar.programIn -= counted;
          failure = 'the connection broke off';
        }
      }
      if (tries >= 3) throw new Error(name + ': ' + failure + ', ' + tries + ' tries');
      await new Promise(function(resolve) { setTimeout(resolve, tries * 1000); });
    }
  }

  // What files.json tells: every file's size, and what the prompt needs of them.
  function readFileList() {
    return fetch('files.json', { cache: 'no-cache' }).then(function(response) {
      return response.ok ? response.json() : null;
    }).catch(function() { return null; });
  }

  // The files the prompt needs, asked for at once beside the program rather than once it runs:
  // the program's fetches take these answers (PageRequestWeb.js). Only for the site's own pack,
  // and not for a still, which needs its own scene's pictures.
  // Their bytes are read as they come, up to what the prompt needs of each, so that the bar counts
  // them before the program takes them over.
  function prefetch(list) {
    var early = Module.showPrefetched = {};
    var ask = function(method, url, readAhead) {
      var controller = new AbortController();
      var response = fetch(url, { method: method, cache: 'no-cache', signal: controller.signal })
        .then(function(answer) {
          if (!answer.body || !answer.ok) return answer;
          var reader = answer.body.getReader();
          var counted = new ReadableStream({
            pull: function(stream) {
              return reader.read().then(function(part) {
                if (part.done) {
                  stream.close();
                  return;
                }
                bar.prefetched += part.value.length;
                drawBar();
                stream.enqueue(part.value);
              });
            },
            cancel: function(reason) { return reader.cancel(reason); },
          }, { highWaterMark: readAhead, size: function(chunk) { return chunk.length; } });
          return new Response(counted, { status: answer.status, statusText: answer.statusText,
                                         headers: answer.headers });
        });
      response.catch(function() {});
      early[method + ' ' + url] = { response: response, controller: controller };
    };
    (list.plan || []).forEach(function(item) {
      var sizes = list.files[item.path];
      if (!item.prompt || !sizes) return;
      if (item.promptBytes) {
        ask('GET', item.path, item.promptBytes);
      } else if (sizes.gz && typeof DecompressionStream === 'function') {
        ask('GET', item.path + '.gz', sizes.gz);
        ask('HEAD', item.path, 0);
      } else {
        ask('GET', item.path, sizes.size);
      }
    });
  }

  var listed = readFileList().then(function(list) {
    bar.listed = true;
    if (!list || !list.files) {
      drawBar();
      return;
    }
    ['show.js', 'show.wasm'].forEach(function(name) {
      if (list.files[name] && !bar.programSizes[name]) bar.programSizes[name] = list.files[name].size;
    });
    if (params.get('pack') === null) {
      Module.showFileSizes = list.files;
      if (params.get('at') === null) prefetch(list);
      (list.plan || []).forEach(function(item) {
        var sizes = list.files[item.path];
        if (!item.prompt || !sizes) return;
        // Without WebCodecs' decoder the music is decoded whole, so the prompt needs all of it.
        var part = item.promptBytes && typeof AudioDecoder === 'function' ? item.promptBytes : sizes.size;
        bar.dataEstimate += item.promptBytes ? Math.min(part, sizes.size) : sizes.gz || sizes.size;
      });
    }
    drawBar();
  });
  var program = Promise.all([fetchProgram('show.js'), fetchProgram('show.wasm')]);
  var source = packSource();

  Promise.all([program, source, listed]).then(function(results) {
    var code = results[0][0];
    var wasm = results[0][1];
    if (results[1]) Module.showPackSource = results[1];
    Module.instantiateWasm = function(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then(function(result) {
        receive(result.instance, result.module);
      }, function(error) {
        stop('', 'show.wasm: ' + error, 'This site\'s copy of the page\'s program is damaged ' +
             '(show.wasm does not load): whoever runs the site can copy build-web/ again.');
      });
      return {};
    };
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    document.body.appendChild(script);
  }, function(error) {
    var text = String(error.message || error);
    if (/^show\.(js|wasm): 4\d\d/.test(text)) {
      stop('', text, 'This site is missing part of the page\'s program (' + text.replace(/:.*/, '') +
           ', named below): whoever runs the site can copy all of build-web/ to it again.');
    } else if (/^show\.(js|wasm):/.test(text)) {
      stop('', text, 'The link dropped while the page\'s program was loading: check your connection and load the page again.');
    } else {
      stop('', text, 'This pack cannot be played (why is below): give its address again, or drop it on the page again.');
    }
  });
})();
