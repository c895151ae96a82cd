// The streamed MP3 decoder of the Web Audio sound layer (SoundWeb.js): a file's bytes as they
// arrive become segments of decoded sound in the layer's store. Frames go to the browser's
// WebCodecs AudioDecoder; the encoder's delay and padding that a LAME tag gives are cut as the
// browser cuts them for the whole file. A browser without an MP3 AudioDecoder, or a file that is
// not MP3 frames after all, is decoded whole once all of it is in.
mergeInto(LibraryManager.library, {
  $ShowMp3Stream__deps: ['$ShowAudio'],
  $ShowMp3Stream: {
    FirstSegmentSeconds: 0.5,
    SegmentSeconds: 2,
    // Bytes of a streamed file searched for a first MP3 frame before it is taken as another kind.
    FrameSearchBytes: 64 * 1024,
    // The MP3 decoder's own delay, in samples, which the gapless cut includes.
    DecoderDelay: 529,

    // The MP3 frame header at bytes[i], or null: MPEG 1, 2 or 2.5, layer III, a bit rate given.
    header: function(b, i) {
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
    info: function(b, i, h) {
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
    decoder: function(file) {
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
        return Math.round(format.rate * (entry.segments.length ? ShowMp3Stream.SegmentSeconds
                                                               : ShowMp3Stream.FirstSegmentSeconds));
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
          var h = ShowMp3Stream.header(b, i);
          var fits = !!h && (!format || (h.rate === format.rate && h.channels === format.channels &&
                                         h.version === format.version));
          if (fits && i + h.length > b.length) {
            if (!last) break; // the rest of the frame comes with the next chunk
            fits = false;     // a frame cut off at the end of the file
          }
          // Out of step (before the first frame, after junk or a tag): a header counts only where
          // the next frame's header follows it.
          if (fits && !inStep && i + h.length + 4 <= b.length) {
            fits = !!ShowMp3Stream.header(b, i + h.length);
          } else if (fits && !inStep && !last) {
            break;
          }
          if (!fits) {
            i++;
            inStep = false;
            if (!format && ++searched > ShowMp3Stream.FrameSearchBytes) whole = true;
            continue;
          }
          inStep = true;
          if (!format) {
            format = h;
            var info = ShowMp3Stream.info(b, i, h);
            if (info && info.delay !== null) {
              cutFrom = info.delay + ShowMp3Stream.DecoderDelay;
              if (info.frames) cutTo = info.frames * h.samples - info.padding + ShowMp3Stream.DecoderDelay;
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
  },
});
