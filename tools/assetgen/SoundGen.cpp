/*
 * Mixes a JSON recipe down to 16-bit samples by adding voices into one float buffer. Render sizes
 * the buffer and passes it, with one random generator, to each layer in turn; a layer becomes a
 * single voice or a whole sequence of notes and drums. All of them end in RenderVoice, which adds
 * to the buffer, so voices may overlap and exceed 1 until the final pass scales the mix. Noise
 * draws from the shared generator, so reordering noise layers changes the sound even with the same
 * seed.
 */
#include "SoundGen.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zarvel::assetgen {
namespace {

using nlohmann::json;
constexpr double kTau = 6.283185307179586;

// Reads a capital letter, at most one accidental and an octave. "A4" gives (4 + 1) * 12 + 9 = 69
// and so 440 Hz; "Cb4" gives 59, the same pitch as B3.
double NoteFreq(const std::string& n) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (n.empty() || n[0] < 'A' || n[0] > 'G') throw std::runtime_error("bad note " + n);
    int semis = base[n[0] - 'A'];
    size_t i = 1;
    if (i < n.size() && n[i] == '#')
        ++semis, ++i;
    else if (i < n.size() && n[i] == 'b')
        --semis, ++i;
    // stoi throws when no number follows, so a note without an octave stops the render.
    int octave = std::stoi(n.substr(i));
    int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Range {
    double a = 0, b = 0;
    double At(double u) const {  // exponential glide for frequencies
        // Equal steps of u give equal musical intervals: 220 to 880 is 440 at the midpoint, where
        // a straight line would give 550. The ratio needs both ends above zero, hence the linear
        // fallback.
        if (a > 0 && b > 0) return a * std::pow(b / a, u);
        return a + (b - a) * u;
    }
};
// One number means a constant. Anything else, including null or an array that is not a pair,
// yields the default at both ends.
Range RangeOf(const json& j, double def) {
    if (j.is_array() && j.size() == 2) return {j[0].get<double>(), j[1].get<double>()};
    if (j.is_number()) return {j.get<double>(), j.get<double>()};
    return {def, def};
}

// One voice: an oscillator or noise, glide, vibrato, envelope, optional filter.
void RenderVoice(const json& L, double start, double dur, Range freq, std::vector<float>& out,
                 int rate, bool wrap, std::mt19937& rng) {
    std::string wave = L.value("wave", "sine");
    double vol = L.value("vol", 0.5);
    double attack = L.value("attack", 0.005), release = L.value("release", 0.03);
    double decay = L.value("decay", 0.0);  // exponential fall, seconds to 1/e
    double duty = L.value("duty", 0.5);
    std::vector<double> vib = L.value("vibrato", std::vector<double>{0, 0});  // Hz, semitones
    bool filtered = L.contains("filter");
    std::string ftype = filtered ? L["filter"].value("type", "low") : "";
    Range cutoff = filtered ? RangeOf(L["filter"].value("cutoff", json()), 2000) : Range{};
    double q = filtered ? L["filter"].value("q", 0.7) : 0.7;
    std::uniform_real_distribution<double> uni(-1, 1);
    double phase = 0, ic1 = 0, ic2 = 0;
    size_t n = size_t(std::max(0.0, dur) * rate);
    size_t first = size_t(std::max(0.0, start) * rate);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate, u = dur > 0 ? t / dur : 0;
        double f = freq.At(u);
        if (vib.size() == 2 && vib[1] != 0)
            f *= std::pow(2.0, vib[1] * std::sin(kTau * vib[0] * t) / 12);
        // Phase is accumulated instead of computed from t * f, so a gliding or wavering frequency
        // bends the wave without jumps. It stays in 0..1, as the shapes below expect.
        phase += f / rate;
        phase -= std::floor(phase);
        double s;
        if (wave == "sine")
            s = std::sin(kTau * phase);
        else if (wave == "triangle")
            s = 4 * std::abs(phase - 0.5) - 1;
        else if (wave == "square")
            s = (phase < duty ? 1 - duty : -duty) * 1.6;  // no DC offset
        else if (wave == "saw")
            s = 2 * phase - 1;
        else if (wave == "noise")
            s = uni(rng);
        else
            throw std::runtime_error("unknown wave " + wave);
        if (filtered) {
            // Zero-delay state-variable filter: stable at any cutoff below Nyquist.
            double fc = std::clamp(cutoff.At(u), 20.0, rate * 0.45);
            // The cutoff limit of 0.45 * rate keeps the tangent finite, about 6.3 at most. Raising
            // q to at least 0.5 keeps k at 2 or below.
            double g = std::tan(M_PI * fc / rate), k = 1 / std::max(0.5, q);
            double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
            double v3 = s - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
            // ic1 and ic2 carry the filter's memory from sample to sample, so they must be updated
            // once per sample, after v1 and v2 are known.
            ic1 = 2 * v1 - ic1;
            ic2 = 2 * v2 - ic2;
            // A type other than "low" or "band" gets the high-pass output.
            s = ftype == "low" ? v2 : ftype == "band" ? v1 : s - k * v1 - v2;
        }
        double env = 1;
        // Zero attack or release never divides by zero, because t is neither below 0 nor above
        // dur. With the default times and a dur of 0.02, the release already limits the level to
        // 0.5 at 0.005 s.
        if (t < attack) env = t / attack;
        if (t > dur - release) env = std::min(env, std::max(0.0, (dur - t) / release));
        if (decay > 0) env *= std::exp(-t / decay);
        size_t at = first + i;
        // In a loop, a tail running past the end continues at the start, which keeps the seam
        // full; otherwise it is cut off.
        if (wrap) at %= out.size();
        if (at < out.size()) out[at] += float(s * env * vol);
    }
}

// Builds a small layer for RenderVoice, whose defaults fill the keys left out. An unknown kind
// adds nothing.
void DrumVoice(char kind, double start, double vol, std::vector<float>& out, int rate, bool wrap,
               std::mt19937& rng) {
    json L;
    if (kind == 'k') {
        L = {{"wave", "sine"},
             {"vol", 0.9 * vol},
             {"attack", 0.002},
             {"release", 0.02},
             {"decay", 0.09}};
        RenderVoice(L, start, 0.22, {130, 45}, out, rate, wrap, rng);
    } else if (kind == 's') {
        L = {{"wave", "noise"}, {"vol", 0.45 * vol},
             {"attack", 0.002}, {"release", 0.02},
             {"decay", 0.06},   {"filter", {{"type", "band"}, {"cutoff", 1800}, {"q", 0.8}}}};
        // Noise ignores frequency, so the range is zero; the triangle voice below supplies the
        // pitched part of the hit.
        RenderVoice(L, start, 0.16, {0, 0}, out, rate, wrap, rng);
        L = {{"wave", "triangle"}, {"vol", 0.25 * vol}, {"decay", 0.04}};
        RenderVoice(L, start, 0.08, {220, 160}, out, rate, wrap, rng);
    } else if (kind == 'h') {
        L = {{"wave", "noise"}, {"vol", 0.18 * vol},
             {"attack", 0.001}, {"release", 0.01},
             {"decay", 0.025},  {"filter", {{"type", "high"}, {"cutoff", 5000}, {"q", 0.7}}}};
        RenderVoice(L, start, 0.06, {0, 0}, out, rate, wrap, rng);
    }
}

void RenderLayer(const json& L, std::vector<float>& out, int rate, bool wrap, std::mt19937& rng) {
    double start = L.value("start", 0.0);
    if (!L.contains("seq")) {
        RenderVoice(L, start, L.value("dur", 0.2), RangeOf(L.value("freq", json()), 440), out, rate,
                    wrap, rng);
        return;
    }
    // A sequence: tokens are notes, chords ("C4+E4+G4"), "." rests, "-" holds, and the
    // drums k (kick), s (snare), h (hat).
    double step = L.contains("stepSec") ? L["stepSec"].get<double>()
                                        : 60.0 / L.value("bpm", 120.0) * L.value("step", 0.5);
    double gate = L.value("gate", 0.9);
    std::istringstream in(L["seq"].get<std::string>());
    std::vector<std::string> tokens;
    // Bar lines take no time, and a hold after one still lengthens the note before it.
    for (std::string t; in >> t;)
        if (t != "|") tokens.push_back(t);
    int repeat = L.value("repeat", 1);
    size_t count = tokens.size();
    for (int r = 0; r < repeat; ++r)
        for (size_t i = 0; i < count; ++i) {
            const std::string& t = tokens[i];
            // Computed from the position, not summed, so rounding does not build up over repeats.
            double at = start + step * double(r * int(count) + int(i));
            if (t == "." || t == "-") continue;
            if (t == "k" || t == "s" || t == "h") {
                DrumVoice(t[0], at, L.value("vol", 1.0), out, rate, wrap, rng);
                continue;
            }
            // Holds are counted only within one pass, so a "-" opening the next repeat does not
            // extend the last note.
            size_t holds = 0;
            while (i + 1 + holds < count && tokens[i + 1 + holds] == "-") ++holds;
            // With a step of 0.25 s, one hold and a gate of 0.9, the note sounds for 0.45 s.
            double len = step * double(1 + holds) * gate;
            std::stringstream notes(t);
            for (std::string note; std::getline(notes, note, '+');) {
                double f = NoteFreq(note);
                // The layer itself supplies wave, envelope and filter. Bend is the starting pitch
                // as a ratio: 0.5 begins an octave below and glides up to the note.
                RenderVoice(L, at, len, {f * L.value("bend", 1.0), f}, out, rate, wrap, rng);
            }
        }
}

}  // namespace

std::vector<int16_t> SoundGen::Render(const json& recipe, int rate) {
    double length = recipe.at("length");
    bool loop = recipe.value("loop", false);
    std::vector<float> mix(size_t(length * rate), 0.f);
    std::mt19937 rng(uint32_t(recipe.value("seed", 7)));
    for (const auto& L : recipe.at("layers")) RenderLayer(L, mix, rate, loop, rng);
    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::abs(s));
    double target = recipe.value("peak", 0.7);
    // A silent mix gets gain 0 instead of a division by zero.
    double gain = peak > 0 ? target / peak : 0;
    std::vector<int16_t> out(mix.size());
    size_t fade = loop ? 0 : std::min<size_t>(mix.size(), size_t(rate * 0.004));
    for (size_t i = 0; i < mix.size(); ++i) {
        // The curve maps 0 to 0 and 1 to 1 but lifts what lies between: the default peak of 0.7
        // comes out near 0.81, or about 25,900 as a sample.
        double s = std::tanh(mix[i] * gain * 1.1) / std::tanh(1.1);  // gentle, never clipping
        // One-shot sounds fade over their last 4 ms, 88 samples at 22050 Hz, to avoid a click.
        // Loops skip this because it would leave a dip at the seam.
        if (i + fade >= mix.size() && fade) s *= double(mix.size() - i) / double(fade);
        out[i] = int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
    }
    return out;
}

}  // namespace zarvel::assetgen
