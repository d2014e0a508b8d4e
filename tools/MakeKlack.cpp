// Makes the scan sound: a short, soft click written as a 16-bit PCM mono WAV at 44.1 kHz.
// Usage: make_klack <output file>. The file is committed; this program is only needed to
// make it again. It is deterministic: the noise comes from a fixed-seed generator of our
// own, so the same file comes out on every machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kLength = 0.040;       // seconds
constexpr double kAttack = 0.0004;      // a hard but not instant onset
constexpr double kNoiseDecay = 0.0030;  // time constant of the noise burst
constexpr double kToneDecay = 0.0055;   // time constant of the body of the click
constexpr double kToneHz = 1250;
constexpr double kFade = 0.006;         // the tail is faded to exact silence
constexpr double kPeak = 0.22;          // of full scale: a click, not a beep

class Noise {
public:
  double Next()
  {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483647.5 - 1.0;
  }

private:
  std::uint32_t state_ = 0x6b6c6163;
};

// One-pole low-pass; a high-pass is the input minus a low-pass of it.
class OnePole {
public:
  explicit OnePole(double cutoffHz) : k_(1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / kRate)) {}
  double Step(double x)
  {
    y_ += k_ * (x - y_);
    return y_;
  }

private:
  double k_;
  double y_ = 0;
};

std::vector<double> MakeClick()
{
  const int n = static_cast<int>(std::lround(kRate * kLength));
  std::vector<double> s(n);
  Noise noise;
  OnePole low(4500), lowOfLow(4500), rumble(700);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double onset = std::min(1.0, t / kAttack);
    // Band-limited noise: two low-pass stages take the hiss off, removing the rumble keeps
    // it from sounding like a thump.
    const double lp = lowOfLow.Step(low.Step(noise.Next()));
    const double band = lp - rumble.Step(lp);
    const double burst = band * std::exp(-t / kNoiseDecay) * 2.2;
    const double tone = std::sin(2 * std::numbers::pi * kToneHz * t) * std::exp(-t / kToneDecay) * 0.35;
    s[i] = onset * (burst + tone);
  }
  const int fade = static_cast<int>(kRate * kFade);
  for (int i = 0; i < fade; ++i)
    s[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fade);
  double peak = 0;
  for (double v : s)
    peak = std::max(peak, std::fabs(v));
  for (double& v : s)
    v *= kPeak / peak;
  return s;
}

void PutLe(std::string& out, std::uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string Wav(const std::vector<double>& samples)
{
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out += "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVE";
  out += "fmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);          // PCM
  PutLe(out, 1, 2);          // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);          // bytes per frame
  PutLe(out, 16, 2);         // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xffff, 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_klack <output file>\n");
    return 2;
  }
  const std::string wav = Wav(MakeClick());
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(wav.data(), static_cast<std::streamsize>(wav.size()));
  if (!file) {
    std::fprintf(stderr, "make_klack: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s %zu bytes\n", argv[1], wav.size());
  return 0;
}
