#include "VideoFile.h"

#include "FrameChecksums.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The variable-rate time base: the frame plan's whole milliseconds.
constexpr AVRational Milliseconds = {1, 1000};

// A mixed sample as a 16-bit sound device takes it: scaled by 32768, held at the limits, rounded
// to the nearest.
int16_t deviceSample(float value) {
    float scaled = value * 32768.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return int16_t(std::lrint(scaled));
}

} // namespace

std::unique_ptr<VideoFile> VideoFile::open(const VideoSettings& settings, std::string& error) {
    // The encoders' statistics and notes are not for the user; errors come back as results.
    av_log_set_level(AV_LOG_ERROR);
    std::unique_ptr<VideoFile> file(new VideoFile());
    file->settings_ = settings;
    int rc =
        avformat_alloc_output_context2(&file->format_, nullptr, nullptr, settings.path.c_str());
    if (rc < 0 || !file->format_) {
        error = "cannot tell a video container from the name " + settings.path +
                " (give it an ending such as .mp4 or .mkv)";
        return nullptr;
    }
    if (!file->openVideo(error) || !file->openSound(error)) {
        return nullptr;
    }
    rc = avio_open(&file->format_->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + settings.path + ": " + avError(rc);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // The index at the front, so that a player can start before the whole file has come.
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(file->format_, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = std::string("the ") + file->format_->oformat->name + " container cannot hold " +
                file->videoName() + " video with " + file->soundName() + " sound: " + avError(rc);
        return nullptr;
    }
    file->headerWritten_ = true;
    return file;
}

bool VideoFile::openVideo(std::string& error) {
    const bool lossless = settings_.lossless;
    const AVCodec* codec = avcodec_find_encoder_by_name(lossless ? "ffv1" : "libx264");
    if (!codec) {
        error = lossless ? "this libavcodec has no FFV1 encoder"
                         : "this libavcodec has no libx264 encoder (Debian's libavcodec59 has it)";
        return false;
    }
    videoCodec_ = avcodec_alloc_context3(codec);
    videoCodec_->width = settings_.width;
    videoCodec_->height = settings_.height;
    // FFV1 keeps 8-bit RGB as bgr0 (the byte order of its 0RGB32), each value exactly; the
    // conversion from RGB only moves bytes.
    const AVPixelFormat pixels = lossless ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
    videoCodec_->pix_fmt = pixels;
    videoCodec_->time_base = settings_.constantRate ? AVRational{1, settings_.fps} : Milliseconds;
    // The nominal rate, which the stream's timing information states either way.
    videoCodec_->framerate = AVRational{settings_.fps, 1};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        videoCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (lossless) {
        // Version 3 with a CRC in every slice, each picture on its own: a damaged byte is found
        // and spoils one slice of one picture, and a copy can be checked picture by picture.
        av_opt_set(videoCodec_->priv_data, "level", "3", 0);
        av_opt_set(videoCodec_->priv_data, "slicecrc", "1", 0);
        videoCodec_->gop_size = 1;
        videoCodec_->thread_count = 0;
    } else {
        av_opt_set(videoCodec_->priv_data, "preset", settings_.preset.c_str(), 0);
        av_opt_set(videoCodec_->priv_data, "crf", "18", 0);
        if (!settings_.constantRate) {
            videoCodec_->max_b_frames = 0;
        }
    }
    int rc = avcodec_open2(videoCodec_, codec, nullptr);
    if (rc < 0) {
        error = std::string("cannot open the ") + videoName() + " encoder: " + avError(rc);
        return false;
    }
    videoStream_ = avformat_new_stream(format_, nullptr);
    videoStream_->time_base = videoCodec_->time_base;
    if (settings_.constantRate) {
        videoStream_->avg_frame_rate = videoCodec_->framerate;
        videoStream_->r_frame_rate = videoCodec_->framerate;
    }
    avcodec_parameters_from_context(videoStream_->codecpar, videoCodec_);

    // To yuv420p BT.601, limited range, bicubic: what ffmpeg's own conversion of RGB gives. To
    // bgr0 the bytes only move.
    converter_ =
        sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGB24, settings_.width,
                       settings_.height, pixels, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!converter_) {
        error = std::string("libswscale cannot convert RGB to ") +
                (lossless ? "BGR0" : "YUV 4:2:0") + " at this size";
        return false;
    }
    for (AVFrame*& frame : frames_) {
        frame = av_frame_alloc();
        frame->format = pixels;
        frame->width = settings_.width;
        frame->height = settings_.height;
        if (av_frame_get_buffer(frame, 0) < 0) {
            error = "no memory for the pictures";
            return false;
        }
    }
    videoPacket_ = av_packet_alloc();
    return true;
}

bool VideoFile::openSound(std::string& error) {
    const bool lossless = settings_.lossless;
    const char* name = soundName();
    const AVCodec* codec = avcodec_find_encoder(lossless ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC);
    if (!codec) {
        error = std::string("this libavcodec has no ") + name + " encoder";
        return false;
    }
    soundCodec_ = avcodec_alloc_context3(codec);
    // FLAC takes whole numbers: the 16-bit samples a sound device plays.
    soundCodec_->sample_fmt = lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    soundCodec_->sample_rate = settings_.sampleRate;
    av_channel_layout_default(&soundCodec_->ch_layout, 2);
    if (!lossless) {
        soundCodec_->bit_rate = 192000;
    }
    soundCodec_->time_base = AVRational{1, settings_.sampleRate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        soundCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(soundCodec_, codec, nullptr);
    if (rc < 0) {
        error = std::string("cannot open the ") + name + " encoder: " + avError(rc);
        return false;
    }
    soundStream_ = avformat_new_stream(format_, nullptr);
    soundStream_->time_base = soundCodec_->time_base;
    avcodec_parameters_from_context(soundStream_->codecpar, soundCodec_);

    soundFrame_ = av_frame_alloc();
    soundFrame_->format = soundCodec_->sample_fmt;
    soundFrame_->nb_samples = soundCodec_->frame_size;
    soundFrame_->sample_rate = soundCodec_->sample_rate;
    av_channel_layout_copy(&soundFrame_->ch_layout, &soundCodec_->ch_layout);
    if (av_frame_get_buffer(soundFrame_, 0) < 0) {
        error = "no memory for the sound";
        return false;
    }
    soundPacket_ = av_packet_alloc();
    return true;
}

VideoFile::~VideoFile() {
    for (AVPacket* packet : soundWaiting_) {
        av_packet_free(&packet);
    }
    av_packet_free(&soundPacket_);
    av_packet_free(&videoPacket_);
    av_frame_free(&soundFrame_);
    for (AVFrame*& frame : frames_) {
        av_frame_free(&frame);
    }
    sws_freeContext(converter_);
    avcodec_free_context(&videoCodec_);
    avcodec_free_context(&soundCodec_);
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
    }
}

bool VideoFile::addPicture(int64_t index, int64_t timeMs, const uint8_t* rgb, std::string& error) {
    // Variable rate: the picture before this one lasts until now; send it.
    if (pending_) {
        if (!storePending(timeMs, error)) {
            return false;
        }
        current_ = 1 - current_;
        pending_ = false;
    }
    AVFrame* frame = frames_[current_];
    // The encoder may still hold a reference to these planes; then they are copied first.
    if (av_frame_make_writable(frame) < 0) {
        error = "no memory for the pictures";
        return false;
    }
    // Read from the last row up: the picture comes out top row first without a copy.
    const int stride = settings_.width * 3;
    const uint8_t* source[1] = {rgb + size_t(settings_.height - 1) * size_t(stride)};
    const int sourceStride[1] = {-stride};
    sws_scale(converter_, source, sourceStride, 0, settings_.height, frame->data, frame->linesize);
    if (settings_.checksums) {
        digest_ = digestBottomUp(rgb, settings_.width, settings_.height);
    }
    ++pictures_;
    lastFrameMs_ = timeMs;
    if (settings_.constantRate) {
        frame->pts = index;
        return encodePicture(frame, 1, error);
    }
    pending_ = true;
    pendingTimeMs_ = timeMs;
    return true;
}

bool VideoFile::repeatPicture(int64_t index, int64_t timeMs, std::string& error) {
    ++repeats_;
    lastFrameMs_ = timeMs;
    if (!settings_.constantRate) {
        // The first frame at or after a whole second since the picture was stored: stored again.
        if (pending_ && timeMs / 1000 > pendingTimeMs_ / 1000) {
            ++storedAgain_;
            return storePending(timeMs, error);
        }
        return true;
    }
    // The same planes again: x264 finds every block unchanged and skips it.
    AVFrame* frame = frames_[current_];
    frame->pts = index;
    return encodePicture(frame, 1, error);
}

bool VideoFile::storePending(int64_t untilMs, std::string& error) {
    AVFrame* frame = frames_[current_];
    frame->pts = pendingTimeMs_;
    if (!encodePicture(frame, untilMs - pendingTimeMs_, error)) {
        return false;
    }
    // Until a new picture replaces it, the same planes wait again from here.
    pendingTimeMs_ = untilMs;
    return true;
}

bool VideoFile::encodePicture(AVFrame* frame, int64_t duration, std::string& error) {
    if (frame) {
        durations_[frame->pts] = duration;
        if (settings_.checksums &&
            !settings_.checksums->add(frame->pts, duration, digest_, error)) {
            return false;
        }
    }
    int rc = avcodec_send_frame(videoCodec_, frame);
    if (rc < 0) {
        error = std::string("the ") + videoName() + " encoder refused a picture: " + avError(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(videoCodec_, videoPacket_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            error = std::string("the ") + videoName() + " encoder failed: " + avError(rc);
            return false;
        }
        auto it = durations_.find(videoPacket_->pts);
        if (it != durations_.end()) {
            videoPacket_->duration = it->second;
            durations_.erase(it);
        }
        if (!writeWaitingSound(error) ||
            !writePacket(videoPacket_, videoStream_, videoCodec_, error)) {
            return false;
        }
    }
}

bool VideoFile::writePacket(AVPacket* packet, AVStream* stream, AVCodecContext* codec,
                            std::string& error) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes the packet's data, and keeps it until the streams interleave.
    int rc = av_interleaved_write_frame(format_, packet);
    if (rc < 0) {
        error = "cannot write " + settings_.path + ": " + avError(rc);
        return false;
    }
    return true;
}

bool VideoFile::writeWaitingSound(std::string& error) {
    std::deque<AVPacket*> waiting;
    {
        std::lock_guard<std::mutex> lock(soundMutex_);
        waiting.swap(soundWaiting_);
    }
    bool ok = true;
    for (AVPacket* packet : waiting) {
        if (ok) {
            packet->stream_index = soundStream_->index;
            int rc = av_interleaved_write_frame(format_, packet);
            if (rc < 0) {
                error = "cannot write " + settings_.path + ": " + avError(rc);
                ok = false;
            }
        }
        av_packet_free(&packet);
    }
    return ok;
}

bool VideoFile::addSound(const float* stereo, int64_t frames, std::string& error) {
    const int frameSize = soundCodec_->frame_size;
    while (frames > 0) {
        if (soundFilled_ == 0 && av_frame_make_writable(soundFrame_) < 0) {
            error = "no memory for the sound";
            return false;
        }
        const int take = int(std::min<int64_t>(frames, frameSize - soundFilled_));
        if (soundCodec_->sample_fmt == AV_SAMPLE_FMT_S16) {
            int16_t* both = reinterpret_cast<int16_t*>(soundFrame_->data[0]) + 2 * soundFilled_;
            for (int i = 0; i < 2 * take; ++i) {
                both[i] = deviceSample(stereo[i]);
            }
        } else {
            float* left = reinterpret_cast<float*>(soundFrame_->data[0]);
            float* right = reinterpret_cast<float*>(soundFrame_->data[1]);
            for (int i = 0; i < take; ++i) {
                left[soundFilled_ + i] = stereo[2 * i];
                right[soundFilled_ + i] = stereo[2 * i + 1];
            }
        }
        soundFilled_ += take;
        stereo += 2 * take;
        frames -= take;
        if (soundFilled_ == frameSize) {
            soundFrame_->nb_samples = frameSize;
            soundFrame_->pts = soundNext_;
            soundNext_ += frameSize;
            soundFilled_ = 0;
            if (!encodeSound(soundFrame_, error)) {
                return false;
            }
        }
    }
    return true;
}

bool VideoFile::encodeSound(AVFrame* frame, std::string& error) {
    int rc = avcodec_send_frame(soundCodec_, frame);
    if (rc < 0) {
        error = std::string("the ") + soundName() + " encoder refused the sound: " + avError(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(soundCodec_, soundPacket_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            error = std::string("the ") + soundName() + " encoder failed: " + avError(rc);
            return false;
        }
        AVPacket* packet = av_packet_clone(soundPacket_);
        av_packet_unref(soundPacket_);
        av_packet_rescale_ts(packet, soundCodec_->time_base, soundStream_->time_base);
        std::lock_guard<std::mutex> lock(soundMutex_);
        soundWaiting_.push_back(packet);
    }
}

void VideoFile::endSound() {
    std::string error;
    // The last part frame, then what the encoder holds back.
    bool ok = true;
    if (soundFilled_ > 0) {
        soundFrame_->nb_samples = soundFilled_;
        soundFrame_->pts = soundNext_;
        soundNext_ += soundFilled_;
        soundFilled_ = 0;
        ok = encodeSound(soundFrame_, error);
    }
    if (ok) {
        encodeSound(nullptr, error);
    }
    std::lock_guard<std::mutex> lock(soundMutex_);
    soundEnded_ = true;
    soundError_ = error;
    soundChanged_.notify_all();
}

bool VideoFile::finish(int64_t endTimeMs, std::string& error) {
    if (pending_) {
        // Held over the last frames: stored again at the last one, so the track ends on it.
        if (lastFrameMs_ > pendingTimeMs_) {
            ++storedAgain_;
            if (!storePending(lastFrameMs_, error)) {
                return false;
            }
        }
        if (!storePending(endTimeMs, error)) {
            return false;
        }
        pending_ = false;
    }
    if (!encodePicture(nullptr, 0, error)) {
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(soundMutex_);
        soundChanged_.wait(lock, [this] { return soundEnded_; });
        if (!soundError_.empty()) {
            error = soundError_;
            return false;
        }
    }
    if (!writeWaitingSound(error)) {
        return false;
    }
    int rc = av_write_trailer(format_);
    if (rc < 0) {
        error = "cannot finish " + settings_.path + ": " + avError(rc);
        return false;
    }
    rc = avio_closep(&format_->pb);
    if (rc < 0) {
        error = "cannot finish " + settings_.path + ": " + avError(rc);
        return false;
    }
    return true;
}
