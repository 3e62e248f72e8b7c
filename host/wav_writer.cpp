// The WAV recording: the synthesiser rendered up to each gate event (and
// each key) as it comes, the header rewritten over the placeholder each
// time.
#include "host/wav_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/shown_text.h"
#include "pc/machine.h"

namespace host {
namespace {

// The largest sample data a WAV file's 32-bit sizes can describe.
constexpr uint64_t max_data_bytes = 0xFFFFFFFFull - 36 - 1;

void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string wav_header(uint32_t data_bytes, int sample_rate) {
  std::string h = "RIFF";
  put32(h, 36 + data_bytes);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 1);  // mono
  put32(h, static_cast<uint32_t>(sample_rate));
  put32(h, static_cast<uint32_t>(sample_rate) * 2);
  put16(h, 2);   // bytes per frame
  put16(h, 16);  // bits per sample
  h += "data";
  put32(h, data_bytes);
  return h;
}

bool WavWriter::open(const std::string& path, std::string& error, uint64_t start_us,
                     uint16_t sounding_divisor, bool sounding) {
  // The header, which holds the sizes, is written over the placeholder: a
  // pipe cannot be rewound to it, and an open stream is only added to. A
  // named pipe is refused before it is opened, so nothing reaches it.
  const std::string refusal = "cannot write " + shown_text(path, 4096) +
                              ": the WAV header, at the start, is written again as the recording grows, "
                              "which a pipe or an open stream cannot go back to; give a file's name";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    error = refusal;
    return false;
  }
  if (!out_.open(path, error)) return false;
  start_us_ = start_us;
  if (sounding) synth_.gate_open(sounding_divisor, 0);
  if (out_.direct() && (out_.stream_target() || std::fseek(out_.stream(), 0, SEEK_CUR) != 0)) {
    error = refusal;
    out_.abandon();
    return false;
  }
  const std::string placeholder = wav_header(0, synth_.sample_rate());
  out_.write(placeholder.data(), placeholder.size());
  data_bytes_ = 0;
  counted_bytes_ = 0;
  truncated_ = false;
  return true;
}

void WavWriter::render_until(uint64_t sample) {
  constexpr size_t chunk = 8192;
  std::vector<int16_t> samples;
  std::string bytes;
  bool wrote = false;
  while (synth_.position() < sample) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, sample - synth_.position()));
    samples.resize(n);
    synth_.render(samples.data(), n);
    if (!out_.is_open() || truncated_) continue;
    if (data_bytes_ + 2 * n > max_data_bytes) {
      truncated_ = true;
      continue;
    }
    bytes.clear();
    for (int16_t s : samples) {
      const uint16_t u = static_cast<uint16_t>(s);
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    out_.write(bytes.data(), bytes.size());
    data_bytes_ += bytes.size();
    wrote = true;
  }
  if (!wrote) return;
  // The samples go out first, then the header that counts them: a run
  // ended between the two leaves a header that counts fewer.
  if (out_.placed() || out_.place()) write_header();
}

void WavWriter::write_header() {
  if (!out_.is_open() || out_.failed()) return;
  const std::string header = wav_header(static_cast<uint32_t>(data_bytes_), synth_.sample_rate());
  out_.write_at(0, header.data(), header.size());
  if (!out_.failed()) counted_bytes_ = data_bytes_;
}

void WavWriter::speaker_opened(uint16_t divisor, uint64_t open_us) {
  open_us = since_start(open_us);
  render_until(static_cast<uint64_t>(static_cast<double>(open_us) * synth_.sample_rate() / 1e6));
  synth_.gate_open(divisor, open_us);
}

void WavWriter::speaker_closed(uint16_t, uint64_t, uint64_t close_us) {
  close_us = since_start(close_us);
  render_until(static_cast<uint64_t>(static_cast<double>(close_us) * synth_.sample_rate() / 1e6));
  synth_.gate_close(close_us);
}

void WavWriter::key_taken(int, bool) {
  const uint64_t now_us = since_start(pc::machine().clock.now_us());
  render_until(static_cast<uint64_t>(static_cast<double>(now_us) * synth_.sample_rate() / 1e6));
}

bool WavWriter::finish(uint64_t end_us, std::string& error) {
  if (!out_.is_open()) {
    error = "the WAV file was not opened";
    return false;
  }
  end_us = since_start(end_us);
  // A gate still open at the end closes there.
  synth_.gate_close(end_us);
  render_until(synth_.samples_until(end_us));
  write_header();
  // A write that failed in the file in place (a full disk, the file-size
  // limit) leaves it as long as its header says, a whole WAV of what came
  // before.
  if (out_.failed() && out_.placed()) {
    if (::ftruncate(::fileno(out_.stream()), static_cast<off_t>(44 + counted_bytes_)) != 0) {
      // What the header counts is still whole; a reader stops there.
    }
  }
  if (!out_.commit(error)) return false;
  if (truncated_) {
    error = "the WAV recording was cut at the largest size a WAV file can hold";
    return false;
  }
  return true;
}

}  // namespace host
