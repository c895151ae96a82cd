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
    FirstSegmentSeconds: 0.5,
    SegmentSeconds: 2,
    // Bytes of a streamed file searched for a first MP3 frame before it is taken as another kind.
    FrameSearchBytes: 64 * 1024,
    // The MP3 decoder's own delay, in samples, which the gapless cut includes.
    DecoderDelay: 529,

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

    // The MP3 frame header at bytes[i], or null: MPEG 1, 2 or 2.5, layer III, a bit rate given.
    mp3Header: function(b, i) {
      if (i + 4 > b.length || b[i] !== 0xff || (b[i + 1] & 0xe0) !== 0xe0) return null;
      var version = (b[i + 1] >> 3) & 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
      var layer = (b[i + 1] >> 1) & 3;   // 1: layer III
      var bitrateIndex = b[i + 2] >> 4;
      var rateIndex = (b[i + 2] >> 2) & 3;
      if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) {
        return null;
      }
      var mpeg1 = version === 3;
      var kbps = (mpeg1 ? [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
                        : [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160])[bitrateIndex];
      var rate = [44100, 48000, 32000][rateIndex] >> (mpeg1 ? 0 : version === 2 ? 1 : 2);
      var channels = ((b[i + 3] >> 6) & 3) === 3 ? 1 : 2;
      return {
        length: Math.floor((mpeg1 ? 144000 : 72000) * kbps / rate) + ((b[i + 2] >> 1) & 1),
        samples: mpeg1 ? 1152 : 576,
        rate: rate,
        channels: channels,
        version: version,
        // Where an info frame keeps its tag: after the header and the side information.
        infoAt: 4 + (mpeg1 ? (channels === 1 ? 17 : 32) : (channels === 1 ? 9 : 17)),
      };
    },

    // What the info frame at bytes[i] (header h) tells, or null when it is a frame of sound:
    // { frames (of sound after it, or 0), delay and padding (samples the encoder added; null
    // without a LAME tag) }.
    mp3Info: function(b, i, h) {
      var tagAt = i + h.infoAt;
      var tag = String.fromCharCode(b[tagAt], b[tagAt + 1], b[tagAt + 2], b[tagAt + 3]);
      if (String.fromCharCode(b[i + 36], b[i + 37], b[i + 38], b[i + 39]) === 'VBRI') {
        return { frames: 0, delay: null, padding: null };
      }
      if (tag !== 'Xing' && tag !== 'Info') return null;
      var word = function(at) { return ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0; };
      var flags = word(tagAt + 4);
      var at = tagAt + 8;
      var frames = 0;
      if (flags & 1) { frames = word(at); at += 4; }
      if (flags & 2) at += 4;
      if (flags & 4) at += 100;
      if (flags & 8) at += 4;
      var encoder = String.fromCharCode(b[at], b[at + 1], b[at + 2], b[at + 3]);
      if (at + 24 > i + h.length || (encoder !== 'LAME' && encoder !== 'Lavf' && encoder !== 'Lavc')) {
        return { frames: frames, delay: null, padding: null };
      }
      var v = (b[at + 21] << 16) | (b[at + 22] << 8) | b[at + 23];
      return { frames: frames, delay: v >> 12, padding: v & 0xfff };
    },

    // A streamed file's decoder: takes its bytes as they arrive (chunk), then its end or its
    // failure. Frames go to an AudioDecoder; what it gives is cut and gathered into segments.
    streamDecoder: function(file) {
      var entry = ShowAudio.entry(file);
      var raw = [];           // every byte, while a whole decode may still be needed
      var pending = new Uint8Array(0);
      var skipBytes = -1;     // an ID3v2 tag's bytes still to pass; -1 before the start is read
      var searched = 0;       // bytes passed over while looking for a frame
      var format = null;      // the first sound frame's header
      var decoder = null;
      var whole = typeof AudioDecoder !== 'function'; // decode the whole file once it is in
      var fed = 0;            // frames given to the decoder
      var inStep = false;     // the bytes parsed so far ended on a frame's end
      var produced = 0;       // sample frames the decoder gave, before the cut
      var cutFrom = 0;        // keep sample frames cutFrom .. cutTo of what the decoder gives
      var cutTo = Infinity;
      var gathered = null;    // the segment being filled: one Float32Array a channel
      var filled = 0;
      var ended = false;
      var failed = false;

      var segmentFrames = function() {
        return Math.round(format.rate * (entry.segments.length ? ShowAudio.SegmentSeconds
                                                               : ShowAudio.FirstSegmentSeconds));
      };
      var flushSegment = function() {
        if (!filled) return;
        var buffer = new AudioBuffer({ length: filled, numberOfChannels: format.channels, sampleRate: format.rate });
        for (var c = 0; c < format.channels; c++) buffer.copyToChannel(gathered[c].subarray(0, filled), c);
        gathered = null;
        filled = 0;
        ShowAudio.addSegment(entry, buffer);
        raw = null; // sound has come out: no whole decode will be needed
      };
      var take = function(data) {
        var n = data.numberOfFrames;
        var from = Math.max(cutFrom - produced, 0);
        var to = Math.min(cutTo - produced, n);
        produced += n;
        if (data.numberOfChannels !== format.channels || to <= from) {
          data.close();
          return;
        }
        var planes = [];
        for (var c = 0; c < format.channels; c++) {
          planes.push(new Float32Array(n));
          data.copyTo(planes[c], { planeIndex: c, format: 'f32-planar' });
        }
        data.close();
        while (from < to) {
          if (!gathered) {
            var size = segmentFrames();
            gathered = [];
            for (var k = 0; k < format.channels; k++) gathered.push(new Float32Array(size));
          }
          var count = Math.min(to - from, gathered[0].length - filled);
          for (var ch = 0; ch < format.channels; ch++) gathered[ch].set(planes[ch].subarray(from, from + count), filled);
          filled += count;
          from += count;
          if (filled === gathered[0].length) flushSegment();
        }
      };
      var decoderFailed = function(error) {
        console.warn(file + ': the MP3 decoder stopped (' + error + ')');
        decoder = null;
        if (entry.segments.length || filled) {
          // The sound so far stands; what follows is lost, as a damaged file's end would be.
          failed = true;
          flushSegment();
          ShowAudio.finish(entry);
        } else {
          whole = true;
          if (ended) ShowAudio.decodeWhole(entry, ShowAudio.joinedChunks(raw));
        }
      };
      var startDecoder = function() {
        try {
          decoder = new AudioDecoder({ output: take, error: decoderFailed });
          decoder.configure({ codec: 'mp3', sampleRate: format.rate, numberOfChannels: format.channels });
        } catch (e) {
          decoder = null;
          whole = true;
        }
      };
      var feed = function(b, i, h) {
        if (!decoder) return;
        try {
          decoder.decode(new EncodedAudioChunk({
            type: 'key', timestamp: Math.round(fed * h.samples * 1e6 / h.rate), data: b.subarray(i, i + h.length),
          }));
          fed++;
        } catch (e) {
          // A decoder that failed is closed before it says so: its error callback follows.
        }
      };
      // Takes every whole frame in `pending`; keeps the rest for the next chunk.
      var parse = function(last) {
        var b = pending;
        var i = 0;
        if (skipBytes < 0) {
          if (b.length < 10 && !last) return;
          skipBytes = 0;
          // Another kind of sound file, whose sound data could look like frames here and there.
          var magic = String.fromCharCode(b[0], b[1], b[2], b[3]);
          if (magic === 'RIFF' || magic === 'OggS' || magic === 'fLaC' || magic === 'FORM') {
            whole = true;
            return;
          }
          if (b[0] === 0x49 && b[1] === 0x44 && b[2] === 0x33) { // "ID3"
            skipBytes = 10 + ((b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9]) + (b[5] & 0x10 ? 10 : 0);
          }
        }
        var passed = Math.min(skipBytes, b.length);
        skipBytes -= passed;
        i = passed;
        while (!whole && i + 4 <= b.length) {
          var h = ShowAudio.mp3Header(b, i);
          var fits = !!h && (!format || (h.rate === format.rate && h.channels === format.channels &&
                                         h.version === format.version));
          if (fits && i + h.length > b.length) {
            if (!last) break; // the rest of the frame comes with the next chunk
            fits = false;     // a frame cut off at the end of the file
          }
          // Out of step (before the first frame, after junk or a tag): a header counts only where
          // the next frame's header follows it.
          if (fits && !inStep && i + h.length + 4 <= b.length) {
            fits = !!ShowAudio.mp3Header(b, i + h.length);
          } else if (fits && !inStep && !last) {
            break;
          }
          if (!fits) {
            i++;
            inStep = false;
            if (!format && ++searched > ShowAudio.FrameSearchBytes) whole = true;
            continue;
          }
          inStep = true;
          if (!format) {
            format = h;
            var info = ShowAudio.mp3Info(b, i, h);
            if (info && info.delay !== null) {
              cutFrom = info.delay + ShowAudio.DecoderDelay;
              if (info.frames) cutTo = info.frames * h.samples - info.padding + ShowAudio.DecoderDelay;
            }
            if (info && info.frames) {
              entry.duration = (Math.min(cutTo, info.frames * h.samples) - cutFrom) / h.rate;
            }
            startDecoder();
            if (info) {
              i += h.length;
              continue;
            }
          }
          feed(b, i, h);
          i += h.length;
        }
        pending = b.subarray(i);
      };

      var finishStream = function() {
        if (whole) {
          if (!entry.segments.length && raw) ShowAudio.decodeWhole(entry, ShowAudio.joinedChunks(raw));
          return;
        }
        if (!decoder) {
          if (!failed) ShowAudio.finish(entry);
          return;
        }
        decoder.flush().then(function() {
          flushSegment();
          ShowAudio.finish(entry);
        }, function() {});
      };

      return {
        // Until it is decoded whole, a sound that is not MP3 frames (or has no decoder for them)
        // is not ready: the page's fetch then treats all of it as needed.
        wantsWhole: function() { return whole; },
        chunk: function(bytes) {
          if (ended) return;
          if (raw) raw.push(bytes);
          if (whole) return;
          pending = pending.length ? ShowAudio.joinedChunks([pending, bytes]) : bytes;
          parse(false);
        },
        end: function() {
          if (ended) return;
          ended = true;
          if (!whole) parse(true);
          finishStream();
        },
        fail: function() {
          if (ended) return;
          ended = true;
          if (decoder) decoder.close();
          if (entry.segments.length) {
            ShowAudio.finish(entry);
          } else {
            ShowAudio.fail(entry, ShowAudio.FileNotFound);
          }
        },
      };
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

  showAudioStream__deps: ['$ShowAudio'],
  showAudioStream: function(fileName, mixRate) {
    var file = UTF8ToString(fileName);
    if (!ShowAudio.start(mixRate) || ShowAudio.decoded[file]) return;
    var readers = Module.showFileReaders = Module.showFileReaders || {};
    readers[file] = ShowAudio.streamDecoder(file);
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
