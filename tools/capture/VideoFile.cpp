#include "VideoFile.h"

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

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The variable-rate time base: the frame plan's whole milliseconds.
constexpr AVRational Milliseconds = {1, 1000};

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
        error = std::string("the ") + file->format_->oformat->name +
                " container cannot hold H.264 video with AAC sound: " + avError(rc);
        return nullptr;
    }
    file->headerWritten_ = true;
    return file;
}

bool VideoFile::openVideo(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "this libavcodec has no libx264 encoder (Debian's libavcodec59 has it)";
        return false;
    }
    videoCodec_ = avcodec_alloc_context3(codec);
    videoCodec_->width = settings_.width;
    videoCodec_->height = settings_.height;
    videoCodec_->pix_fmt = AV_PIX_FMT_YUV420P;
    videoCodec_->time_base = settings_.constantRate ? AVRational{1, settings_.fps} : Milliseconds;
    // The nominal rate, which the stream's timing information states either way.
    videoCodec_->framerate = AVRational{settings_.fps, 1};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        videoCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(videoCodec_->priv_data, "preset", settings_.preset.c_str(), 0);
    av_opt_set(videoCodec_->priv_data, "crf", "18", 0);
    int rc = avcodec_open2(videoCodec_, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the H.264 encoder: " + avError(rc);
        return false;
    }
    videoStream_ = avformat_new_stream(format_, nullptr);
    videoStream_->time_base = videoCodec_->time_base;
    if (settings_.constantRate) {
        videoStream_->avg_frame_rate = videoCodec_->framerate;
        videoStream_->r_frame_rate = videoCodec_->framerate;
    }
    avcodec_parameters_from_context(videoStream_->codecpar, videoCodec_);

    // BT.601, limited range, bicubic: what ffmpeg's own conversion of RGB to yuv420p gives.
    converter_ = sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGB24,
                                settings_.width, settings_.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                nullptr, nullptr, nullptr);
    if (!converter_) {
        error = "libswscale cannot convert RGB to YUV 4:2:0 at this size";
        return false;
    }
    for (AVFrame*& frame : frames_) {
        frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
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
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "this libavcodec has no AAC encoder";
        return false;
    }
    soundCodec_ = avcodec_alloc_context3(codec);
    soundCodec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    soundCodec_->sample_rate = settings_.sampleRate;
    av_channel_layout_default(&soundCodec_->ch_layout, 2);
    soundCodec_->bit_rate = 192000;
    soundCodec_->time_base = AVRational{1, settings_.sampleRate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        soundCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(soundCodec_, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the AAC encoder: " + avError(rc);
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
        AVFrame* before = frames_[current_];
        before->pts = pendingTimeMs_;
        if (!encodePicture(before, timeMs - pendingTimeMs_, error)) {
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
    ++pictures_;
    if (settings_.constantRate) {
        frame->pts = index;
        return encodePicture(frame, 1, error);
    }
    pending_ = true;
    pendingTimeMs_ = timeMs;
    return true;
}

bool VideoFile::repeatPicture(int64_t index, std::string& error) {
    ++repeats_;
    if (!settings_.constantRate) {
        return true;
    }
    // The same planes again: x264 finds every block unchanged and skips it.
    AVFrame* frame = frames_[current_];
    frame->pts = index;
    return encodePicture(frame, 1, error);
}

bool VideoFile::encodePicture(AVFrame* frame, int64_t duration, std::string& error) {
    if (frame) {
        durations_[frame->pts] = duration;
    }
    int rc = avcodec_send_frame(videoCodec_, frame);
    if (rc < 0) {
        error = "the H.264 encoder refused a picture: " + avError(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(videoCodec_, videoPacket_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            error = "the H.264 encoder failed: " + avError(rc);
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
        float* left = reinterpret_cast<float*>(soundFrame_->data[0]);
        float* right = reinterpret_cast<float*>(soundFrame_->data[1]);
        for (int i = 0; i < take; ++i) {
            left[soundFilled_ + i] = stereo[2 * i];
            right[soundFilled_ + i] = stereo[2 * i + 1];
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
        error = "the AAC encoder refused the sound: " + avError(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(soundCodec_, soundPacket_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            error = "the AAC encoder failed: " + avError(rc);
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
        AVFrame* last = frames_[current_];
        last->pts = pendingTimeMs_;
        if (!encodePicture(last, endTimeMs - pendingTimeMs_, error)) {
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
