// The JavaScript side of the Web Audio sound layer (SoundWeb.cpp): one AudioContext, a store of
// decoded files, and one AudioBufferSourceNode per started stream.
//
// Browsers start sound only after a user gesture. The context is made suspended and is resumed by
// the page's gesture (Module.showGestureHooks, run by PageWeb.js inside the event), so a stream
// started before it plays from its first sample when the gesture comes.
//
// For pages and tests, Module.showSound.started lists every stream started, in order:
// { file, clockMs (show clock at the start), channel, contextTime (AudioContext seconds at the
// start), duration (seconds) }.
mergeInto(LibraryManager.library, {
  $ShowAudio__deps: ['$FS'],
  $ShowAudio: {
    context: null,
    decoded: {},   // file name -> { state: 'decoding' | 'ready' | 'failed', buffer, error }
    streams: {},   // stream id -> { file, source, ended }
    preparing: 0,
    taskId: 0,
    taskArmed: false,
    // The sound layer's error codes (SoundErrors.h).
    FileNotFound: 9,
    FileFormat: 10,
    FileRead: 11,

    start: function(mixRate) {
      if (ShowAudio.context) return true;
      var AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) return false;
      try {
        ShowAudio.context = new AudioContextType({ sampleRate: mixRate });
      } catch (e) {
        // Some browsers mix only at the device's own rate.
        ShowAudio.context = new AudioContextType();
      }
      ShowAudio.context.suspend();
      var hooks = Module.showGestureHooks = Module.showGestureHooks || [];
      hooks.push(function() { ShowAudio.context.resume(); });
      Module.showSound = Module.showSound || { started: [] };
      Module.showSound.context = ShowAudio.context;
      return true;
    },

    // Decodes `file` into the store unless it is there already.
    decode: function(file) {
      if (ShowAudio.decoded[file]) return;
      var entry = ShowAudio.decoded[file] = { state: 'decoding', buffer: null, error: 0 };
      var bytes;
      try {
        bytes = FS.readFile(file);
      } catch (e) {
        entry.state = 'failed';
        entry.error = e && e.errno === {{{ cDefine('ENOENT') }}} ? ShowAudio.FileNotFound
                                                                  : ShowAudio.FileRead;
        return;
      }
      ShowAudio.preparing++;
      var settle = function(buffer) {
        ShowAudio.preparing--;
        if (buffer) {
          entry.state = 'ready';
          entry.buffer = buffer;
        } else {
          entry.state = 'failed';
          entry.error = ShowAudio.FileFormat;
        }
      };
      // decodeAudioData takes the bytes over, so it gets a copy of its own. Older browsers only
      // call back; newer ones also return a promise, whose rejection is handled by the callback.
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      var promise = ShowAudio.context.decodeAudioData(copy, function(buffer) { settle(buffer); },
                                                      function() { settle(null); });
      if (promise && promise.catch) promise.catch(function() {});
    },

    // An open state, or the error code of a failed file.
    stateOf: function(file) {
      var entry = ShowAudio.decoded[file];
      if (!entry || entry.state === 'decoding') return -2;
      return entry.state === 'ready' ? 0 : entry.error;
    },
  },

  showAudioStart__deps: ['$ShowAudio'],
  showAudioStart: function(mixRate) {
    return ShowAudio.start(mixRate) ? 1 : 0;
  },

  showAudioPrepare__deps: ['$ShowAudio'],
  showAudioPrepare: function(fileName, mixRate) {
    // Decoding needs a context; the one made here is the one FSOUND_Init takes on.
    if (!ShowAudio.start(mixRate)) return;
    ShowAudio.decode(UTF8ToString(fileName));
  },

  showAudioPreparing__deps: ['$ShowAudio'],
  showAudioPreparing: function() {
    return ShowAudio.preparing;
  },

  showAudioOpen__deps: ['$ShowAudio'],
  showAudioOpen: function(id, fileName) {
    var file = UTF8ToString(fileName);
    ShowAudio.streams[id] = { file: file, source: null, ended: false };
    ShowAudio.decode(file);
    return ShowAudio.stateOf(file);
  },

  showAudioOpenState__deps: ['$ShowAudio'],
  showAudioOpenState: function(id) {
    var stream = ShowAudio.streams[id];
    return stream ? ShowAudio.stateOf(stream.file) : ShowAudio.FileRead;
  },

  showAudioPlay__deps: ['$ShowAudio'],
  showAudioPlay: function(id, channel, clockMs) {
    var stream = ShowAudio.streams[id];
    var entry = stream && ShowAudio.decoded[stream.file];
    if (!entry || entry.state !== 'ready') return 0;
    var context = ShowAudio.context;
    try {
      var source = context.createBufferSource();
      source.buffer = entry.buffer;
      source.connect(context.destination);
      source.onended = function() { stream.ended = true; };
      source.start();
      stream.source = source;
    } catch (e) {
      return 0;
    }
    Module.showSound.started.push({
      file: stream.file,
      clockMs: clockMs >>> 0,
      channel: channel,
      contextTime: context.currentTime,
      duration: entry.buffer.duration,
    });
    return 1;
  },

  showAudioEnded__deps: ['$ShowAudio'],
  showAudioEnded: function(id) {
    var stream = ShowAudio.streams[id];
    return !stream || stream.ended ? 1 : 0;
  },

  showAudioStopAll__deps: ['$ShowAudio'],
  showAudioStopAll: function() {
    for (var id in ShowAudio.streams) {
      var source = ShowAudio.streams[id].source;
      if (source) {
        source.onended = null;
        try { source.stop(); } catch (e) {}
        source.disconnect();
      }
    }
    ShowAudio.streams = {};
    if (Module.showSound) Module.showSound.started = [];
  },

  showAudioTaskId__deps: ['$ShowAudio'],
  showAudioTaskId: function() {
    // A microtask runs once the current task is over, so the next call is in a new task.
    if (!ShowAudio.taskArmed) {
      ShowAudio.taskArmed = true;
      ShowAudio.taskId = (ShowAudio.taskId + 1) | 0;
      Promise.resolve().then(function() { ShowAudio.taskArmed = false; });
    }
    return ShowAudio.taskId;
  },
});
