/*
 * Computes short mono sounds from formulas and encodes them as Ogg Vorbis in memory. synthesize
 * hashes the file name into a base pitch, a noise seed and the choice of notes, then evaluates the
 * style's formula sample by sample. encodeOggVorbis pushes such samples through libvorbis in
 * chunks and collects the finished Ogg pages in a byte vector. No clock or random device is
 * involved; even the stream serial is passed in by the caller.
 */
#include "SoundWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {
constexpr float kTau = 6.2831853f;

// Changing this hash changes the pitch, noise and melody derived from the file names.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// A small deterministic noise source (the files must not change from build to build).
struct Noise {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, which a float holds exactly: 0 gives -1, half the range gives 0,
        // and 1 is never reached.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    }
};

// Linear rise over `attack`, then 1, then a linear fall over `release`. With length 1 and release
// 0.3, t = 0.85 gives 0.5. Where the ramps overlap in a short sound, the attack wins.
float envelope(float t, float length, float attack, float release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0f, (length - t) / release);
    return 1;
}
}  // namespace

std::vector<float> synthesize(const SoundSpec& spec) {
    // Half a second gives 11025 samples. Zero seconds gives none, so the loop below never divides
    // by a zero length.
    size_t count = static_cast<size_t>(spec.seconds * kSoundRate);
    std::vector<float> out(count, 0.0f);
    uint32_t h = hashName(spec.file);
    // A whole number of hertz from 260 to 859.
    float base = 260.0f + static_cast<float>(h % 600);
    Noise noise{h | 1u};
    const std::string& s = spec.style;
    float phase = 0;
    for (size_t i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / kSoundRate;
        float len = spec.seconds;
        float v = 0;
        if (s == "click") {
            // The decay leaves about 1% of the level after a tenth of a second.
            v = (noise.next() * 0.6f + std::sin(kTau * base * 2 * t) * 0.4f) * std::exp(-t * 45);
        } else if (s == "tone") {
            v = std::sin(kTau * base * t) * envelope(t, len, 0.01f, len * 0.6f);
        } else if (s == "chime") {
            // Two notes, the second a fifth higher: 300 Hz, then 450 Hz. fmod restarts the decay
            // for the second one.
            float f = t < len / 2 ? base : base * 1.5f;
            float local = std::fmod(t, len / 2);
            v = (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) * std::exp(-local * 6) * 0.7f;
        } else if (s == "rise" || s == "fall") {
            float k = t / len;
            float f = s == "rise" ? base * (1 + k) : base * (2 - k);
            // The phase is summed step by step because the frequency moves; sin(kTau * f * t)
            // would sweep twice as far as intended.
            phase += kTau * f / kSoundRate;
            v = std::sin(phase) * envelope(t, len, 0.01f, len * 0.3f);
        } else if (s == "noise") {
            v = noise.next() * envelope(t, len, 0.02f, len * 0.5f) * 0.5f;
        } else if (s == "tick") {
            float local = std::fmod(t, 0.25f);
            v = std::sin(kTau * 1800 * t) * std::exp(-local * 80);
        } else if (s == "voice") {
            // Syllables of a buzzing voice: a low saw through a moving vowel colour.
            float syll = std::fmod(t, 0.22f) / 0.22f;
            float pitch = 140 + 30 * std::sin(kTau * t * 1.5f);
            // Here the phase counts cycles, not radians, so its fraction is the sawtooth directly.
            // The style is fixed for a call, so the two units never mix.
            phase += pitch / kSoundRate;
            float saw = 2 * (phase - std::floor(phase)) - 1;
            // One hash bit per syllable picks 500 or 800 Hz, repeating after eight syllables.
            float vowel =
                std::sin(kTau * static_cast<float>(500 + 300 * ((h >> (static_cast<int>(t / 0.22f) % 8)) & 1)) * t);
            // The half sine is zero at both ends of a syllable, which hides the jump to the next
            // vowel.
            v = saw * 0.35f * (0.6f + 0.4f * vowel) * std::sin(3.14159f * syll) * envelope(t, len, 0.02f, 0.05f);
        } else if (s == "music") {
            // A pentatonic tune of quarter-second notes; the length is a whole number of bars
            // so that the loop closes cleanly.
            static const float scale[] = {1.0f, 1.125f, 1.25f, 1.5f, 1.6875f, 2.0f};
            int note = static_cast<int>(t / 0.25f);
            // Mixing hash bits with the note number varies the melody by file name; half the base
            // pitch keeps it low.
            float f = base * 0.5f * scale[((h >> (note % 16)) + static_cast<uint32_t>(note)) % 6];
            float local = std::fmod(t, 0.25f);
            v = (std::sin(kTau * f * t) * 0.5f + std::sin(kTau * f * 0.5f * t) * 0.3f) * std::exp(-local * 5) *
                envelope(t, len, 0.005f, 0.005f);
        }
        // A style without a branch above leaves v at 0 and gives silence of the right length.
        out[i] = std::clamp(v * 0.6f, -1.0f, 1.0f);
    }
    return out;
}

std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& samples, uint32_t serial) {
    std::vector<uint8_t> bytes;
    // Copies at once, since an ogg_page only points into the stream's own buffers, which later
    // calls reuse.
    auto writePage = [&bytes](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSoundRate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis encoder set-up failed");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "moonpine-assetgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The mask keeps the serial non-negative as an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis wants the audio to begin on a fresh page, so the three header packets are flushed out
    // instead of waiting for a full page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) writePage(page);

    const size_t chunk = 1024;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, samples.size() - pos);
        if (n == 0) {
            // Zero samples tell libvorbis that the input has ended; it then releases the last
            // blocks and marks the final packet. Empty input takes this path straight away.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(pos), n, buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is requested here because the bitrate manager hands the packets out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Nothing left to analyse: flush whatever the stream still holds.
            while (ogg_stream_flush(&os, &page)) writePage(page);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

}  // namespace assetgen
