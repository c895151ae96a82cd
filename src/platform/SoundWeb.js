// The JavaScript side of the Web Audio sound layer (SoundWeb.cpp): one AudioContext, a store of
// decoded sounds, and the AudioBufferSourceNodes of the started streams.
//
// A sound in the store is a list of segments (AudioBuffers, each with the sample frame it starts
// at) that grows while the sound decodes. A file in the page's file system is decoded whole by
// the browser (decodeAudioData): one segment. A streamed MP3 (streamWebSound) is decoded as its
// bytes arrive, frame by frame, by the browser's WebCodecs AudioDecoder: its first segment is
// ready after half a second of sound, and a stream of it plays each segment as it comes, scheduled
// sample for sample after the one before. The samples are those decodeAudioData gives for the
// whole file: the encoder's delay and padding that a LAME tag gives are cut as the browser cuts
// them. A browser without an MP3 AudioDecoder, or a file that is not MP3 frames after all, is
// decoded whole once all of it is in.
//
// Browsers start sound only after a user gesture. The context is made suspended and is resumed by
// the page's gesture (Module.showGestureHooks, run by PageWeb.js inside the event), so a stream
// started before it plays from its first sample when the gesture comes.
//
// For pages and tests, Module.showSound.started lists every stream started, in order:
// { file, clockMs (show clock at the start), channel, contextTime (AudioContext seconds at the
// start), duration (seconds, where known) }; Module.showSound.sound(file) tells how far a sound has
// decoded, and Module.showSound.samples(file, channel) gives its decoded samples joined.
mergeInto(LibraryManager.library, {
  $ShowAudio__deps: ['$FS'],
  $ShowAudio: {
    context: null,
    // file name -> { state: 'decoding' | 'ready' | 'failed', error, segments: [{ buffer, at }],
    //                complete, frames (decoded so far), duration (seconds, once known), streams }
    decoded: {},
    streams: {},   // stream id -> { file, t0, next, sources, live, ended, stopped }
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
      ShowAudio.publish();
      return true;
    },

    publish: function() {
      var sound = Module.showSound = Module.showSound || { started: [] };
      sound.context = ShowAudio.context;
      sound.sound = function(file) {
        var entry = ShowAudio.decoded[file];
        if (!entry) return null;
        var rate = entry.segments.length ? entry.segments[0].buffer.sampleRate : 0;
        return { state: entry.state, error: entry.error, complete: entry.complete,
                 segments: entry.segments.length, decodedSeconds: rate ? entry.frames / rate : 0,
                 duration: entry.duration };
      };
      sound.samples = function(file, channel) {
        var entry = ShowAudio.decoded[file];
        var all = new Float32Array(entry ? entry.frames : 0);
        if (entry) entry.segments.forEach(function(s) { all.set(s.buffer.getChannelData(channel), s.at); });
        return all;
      };
    },

    entry: function(file) {
      return ShowAudio.decoded[file] = {
        state: 'decoding', error: 0, segments: [], complete: false, frames: 0, duration: null,
        streams: [],
      };
    },

    // A segment more: the entry is ready from its first one on; the streams playing it hear of it.
    addSegment: function(entry, buffer) {
      entry.segments.push({ buffer: buffer, at: entry.frames });
      entry.frames += buffer.length;
      entry.state = 'ready';
      entry.streams.forEach(ShowAudio.schedule);
    },

    finish: function(entry) {
      entry.complete = true;
      if (entry.duration === null && entry.segments.length) {
        entry.duration = entry.frames / entry.segments[0].buffer.sampleRate;
      }
      if (!entry.segments.length) {
        entry.state = 'failed';
        entry.error = entry.error || ShowAudio.FileFormat;
      }
      entry.streams.forEach(ShowAudio.schedule);
    },

    fail: function(entry, error) {
      entry.state = 'failed';
      entry.error = error;
      entry.complete = true;
    },

    // The browser decodes `bytes` whole into the entry: one segment, or a failure.
    decodeWhole: function(entry, bytes) {
      ShowAudio.preparing++;
      var settle = function(buffer) {
        ShowAudio.preparing--;
        if (buffer) ShowAudio.addSegment(entry, buffer);
        ShowAudio.finish(entry);
      };
      // decodeAudioData takes the bytes over, so it gets a copy of its own. Older browsers only
      // call back; newer ones also return a promise, whose rejection is handled by the callback.
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      var promise = ShowAudio.context.decodeAudioData(copy, function(buffer) { settle(buffer); },
                                                      function() { settle(null); });
      if (promise && promise.catch) promise.catch(function() {});
    },

    // Decodes `file` from the file system into the store unless it is there already.
    decode: function(file) {
      if (ShowAudio.decoded[file]) return;
      var entry = ShowAudio.entry(file);
      var bytes;
      try {
        bytes = FS.readFile(file);
      } catch (e) {
        ShowAudio.fail(entry, e && e.errno === {{{ cDefine('ENOENT') }}} ? ShowAudio.FileNotFound
                                                                          : ShowAudio.FileRead);
        return;
      }
      ShowAudio.decodeWhole(entry, bytes);
    },

    // An open state, or the error code of a failed file.
    stateOf: function(file) {
      var entry = ShowAudio.decoded[file];
      if (!entry || entry.state === 'decoding') return -2;
      return entry.state === 'ready' ? 0 : entry.error;
    },

    joinedChunks: function(chunks) {
      var length = chunks.reduce(function(sum, c) { return sum + c.length; }, 0);
      var all = new Uint8Array(length);
      var at = 0;
      chunks.forEach(function(c) { all.set(c, at); at += c.length; });
      return all;
    },

    // Starts every segment of the stream's sound not started yet, each at its place after the
    // stream's start: a segment decoded too late to start in time starts at its part due now.
    schedule: function(stream) {
      if (stream.stopped) return;
      var entry = ShowAudio.decoded[stream.file];
      var context = ShowAudio.context;
      while (stream.next < entry.segments.length) {
        var segment = entry.segments[stream.next++];
        var when = stream.t0 + segment.at / segment.buffer.sampleRate;
        var offset = Math.max(0, context.currentTime - when);
        if (offset >= segment.buffer.duration) continue;
        var source = context.createBufferSource();
        source.buffer = segment.buffer;
        source.connect(context.destination);
        source.onended = function() {
          stream.live--;
          ShowAudio.checkEnded(stream);
        };
        source.start(when + offset, offset);
        stream.sources.push(source);
        stream.live++;
      }
      ShowAudio.checkEnded(stream);
    },

    checkEnded: function(stream) {
      var entry = ShowAudio.decoded[stream.file];
      if (entry.complete && stream.next >= entry.segments.length && stream.live === 0) stream.ended = true;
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

  showAudioStream__deps: ['$ShowAudio', '$ShowMp3Stream'],
  showAudioStream: function(fileName, mixRate) {
    var file = UTF8ToString(fileName);
    if (!ShowAudio.start(mixRate) || ShowAudio.decoded[file]) return;
    var readers = Module.showFileReaders = Module.showFileReaders || {};
    readers[file] = ShowMp3Stream.decoder(file);
  },

  showAudioPreparing__deps: ['$ShowAudio'],
  showAudioPreparing: function() {
    return ShowAudio.preparing;
  },

  showAudioFileState__deps: ['$ShowAudio'],
  showAudioFileState: function(fileName) {
    var entry = ShowAudio.decoded[UTF8ToString(fileName)];
    if (!entry) return 0;
    return { decoding: 1, ready: 2, failed: 3 }[entry.state];
  },

  showAudioOpen__deps: ['$ShowAudio'],
  showAudioOpen: function(id, fileName) {
    var file = UTF8ToString(fileName);
    ShowAudio.streams[id] = { file: file, t0: 0, next: 0, sources: [], live: 0, ended: false, stopped: false };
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
    stream.t0 = context.currentTime;
    try {
      ShowAudio.schedule(stream);
    } catch (e) {
      return 0;
    }
    entry.streams.push(stream);
    Module.showSound.started.push({
      file: stream.file,
      clockMs: clockMs >>> 0,
      channel: channel,
      contextTime: stream.t0,
      get duration() { return entry.duration; },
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
      var stream = ShowAudio.streams[id];
      stream.stopped = true;
      stream.sources.forEach(function(source) {
        source.onended = null;
        try { source.stop(); } catch (e) {}
        source.disconnect();
      });
    }
    for (var file in ShowAudio.decoded) ShowAudio.decoded[file].streams = [];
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
