// The shortest codings are found by dynamic programming from each plane's
// end to its start: the cheapest coding of every suffix, with range minima
// over the suffixes an item can reach kept in small segment trees, so that
// a plane costs O(n log n).
#include "apps/frames/encoder.h"

#include <algorithm>
#include <limits>

namespace frames {
namespace {

using namespace frame;

constexpr uint32_t never = std::numeric_limits<uint32_t>::max() / 4;
// The longest skip of one item: 256 blocks of 128 and 255 more.
constexpr uint32_t longest_skip = most_skip_blocks * skip_block_bytes + longest_skip_rest;

// Minimum over a range of positions, with the position it is found at.
class RangeMin {
 public:
  explicit RangeMin(uint32_t positions) {
    while (leaves_ < positions) leaves_ <<= 1;
    tree_.assign(2 * leaves_, pack(never, 0));
  }
  void set(uint32_t at, uint32_t value) {
    uint32_t node = at + leaves_;
    tree_[node] = pack(value, at);
    for (node >>= 1; node; node >>= 1) tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
  }
  // The least value over [low, high] (low <= high) and where it is.
  uint32_t least(uint32_t low, uint32_t high, uint32_t& where) const {
    uint64_t best = pack(never, 0);
    for (uint32_t l = low + leaves_, h = high + leaves_ + 1; l < h; l >>= 1, h >>= 1) {
      if (l & 1) best = std::min(best, tree_[l++]);
      if (h & 1) best = std::min(best, tree_[--h]);
    }
    where = static_cast<uint32_t>(best);
    return static_cast<uint32_t>(best >> 32);
  }

 private:
  static uint64_t pack(uint32_t value, uint32_t at) { return uint64_t{value} << 32 | at; }
  uint32_t leaves_ = 1;
  std::vector<uint64_t> tree_;
};

// For each position, how many bytes from it on equal it.
std::vector<uint32_t> equal_runs(const uint8_t* bytes, uint32_t size) {
  std::vector<uint32_t> run(size + 1, 0);
  for (uint32_t i = size; i-- > 0;) run[i] = (i + 1 < size && bytes[i + 1] == bytes[i]) ? run[i + 1] + 1 : 1;
  return run;
}

enum class Item : uint8_t { run, literal };

struct Choice {
  Item item = Item::literal;
  uint32_t length = 0;
};

void put_run(std::vector<uint8_t>& out, uint32_t length, uint8_t value) {
  out.push_back(static_cast<uint8_t>(control_nothing + length));
  out.push_back(value);
}

void put_literal(std::vector<uint8_t>& out, const uint8_t* from, uint32_t length) {
  out.push_back(static_cast<uint8_t>(length == long_literal ? 0 : length));
  out.insert(out.end(), from, from + length);
}

// The cheapest first item at `i` of a coding whose later part costs
// `after` (its range minima in `after_at` and `after_plus_position`).
// Shared by full planes (after = the rest of the plane) and delta changes
// (after = the rest from a skip on).
uint32_t cheapest_item(uint32_t i, uint32_t size, uint32_t run, const RangeMin& after_at,
                       const RangeMin& after_plus_position, const std::vector<uint32_t>& after,
                       Choice& choice) {
  uint32_t best = never, where = 0;
  const uint32_t longest = std::min<uint32_t>(run, longest_run);
  const uint32_t run_cost = 2 + after_at.least(i + 1, i + longest, where);
  if (run_cost < best) {
    best = run_cost;
    choice = {Item::run, where - i};
  }
  const uint32_t reach = std::min<uint32_t>(size, i + longest_short_literal);
  const uint32_t literal_cost = 1 + after_plus_position.least(i + 1, reach, where) - i;
  if (literal_cost < best) {
    best = literal_cost;
    choice = {Item::literal, where - i};
  }
  if (i + long_literal <= size && 1 + long_literal + after[i + long_literal] < best) {
    best = 1 + long_literal + after[i + long_literal];
    choice = {Item::literal, static_cast<uint32_t>(long_literal)};
  }
  return best;
}

// The skips: one skip item leaves 0 to 127 bytes alone in one byte, and
// 128 to 16,511 (1 to 127 blocks and 0 to 255) or 32,768 to 33,023 (256
// blocks and 0 to 255) in two. Other lengths take several items chained
// through no-change bytes. A skip that ends the plane may reach past it,
// and the plane's end then consumes the item's control byte.
constexpr uint32_t most_short_blocks = 0x7F;
constexpr uint32_t longest_short_block_skip = most_short_blocks * skip_block_bytes + longest_skip_rest;
constexpr uint32_t shortest_full_skip = most_skip_blocks * skip_block_bytes;
constexpr uint32_t skip_lengths = 65537;  // every plane size a word can give, and 0

// Bytes of one skip item that leaves exactly `length` bytes alone, or 0
// when no single item does.
uint32_t one_skip_cost(uint32_t length) {
  if (length <= longest_short_skip) return 1;
  if (length <= longest_short_block_skip) return 2;
  if (length >= shortest_full_skip && length <= longest_skip) return 2;
  return 0;
}

// Bytes of one skip item that reaches at least `length` bytes, or 0.
uint32_t one_end_skip_cost(uint32_t length) {
  if (length <= longest_short_skip) return 1;
  return length <= longest_skip ? 2 : 0;
}

struct SkipPiece {
  uint32_t low, high, cost;
};

// The cheapest ways to skip each length: followed by a change (`cost`), or
// to the plane's end with its control byte (`end_cost`); `first` and
// `end_first` the item chained first (0: one item does it).
struct SkipPlan {
  std::vector<uint32_t> cost, first, end_cost, end_first;
  std::vector<SkipPiece> pieces;  // lengths of equal cost, in order

  SkipPlan()
      : cost(skip_lengths), first(skip_lengths, 0), end_cost(skip_lengths), end_first(skip_lengths, 0) {
    RangeMin chained(skip_lengths), end_chained(skip_lengths);
    // Lengths an item may skip before a no-change byte, and that item's cost.
    const SkipPiece items[3] = {{1, longest_short_skip, 1},
                                {longest_short_skip + 1, longest_short_block_skip, 2},
                                {shortest_full_skip, longest_skip, 2}};
    for (uint32_t k = 0; k < skip_lengths; ++k) {
      uint32_t best = one_skip_cost(k) ? one_skip_cost(k) : never, how = 0;
      uint32_t end_best = one_end_skip_cost(k) ? one_end_skip_cost(k) + 1 : never, end_how = 0;
      for (const SkipPiece& item : items) {
        if (item.low >= k) break;
        const uint32_t low = k - std::min(item.high, k - 1), high = k - item.low;
        uint32_t where = 0;
        const uint32_t c = item.cost + 1 + chained.least(low, high, where);
        if (c < best) {
          best = c;
          how = k - where;
        }
        const uint32_t e = item.cost + 1 + end_chained.least(low, high, where);
        if (e < end_best) {
          end_best = e;
          end_how = k - where;
        }
      }
      cost[k] = best;
      first[k] = how;
      end_cost[k] = end_best;
      end_first[k] = end_how;
      chained.set(k, best);
      end_chained.set(k, end_best);
      if (pieces.empty() || pieces.back().cost != best)
        pieces.push_back({k, k, best});
      else
        pieces.back().high = k;
    }
  }
};

const SkipPlan& skip_plan() {
  static const SkipPlan plan;
  return plan;
}

// One skip item: exactly `length` bytes, or with `to_end` at least that many.
void put_one_skip(std::vector<uint8_t>& out, uint32_t length, bool to_end) {
  if (length <= longest_short_skip) {
    out.push_back(static_cast<uint8_t>(length));
  } else if (length <= longest_short_block_skip) {
    const uint32_t blocks = std::min(length / skip_block_bytes, most_short_blocks);
    out.push_back(static_cast<uint8_t>(skip_blocks + blocks));
    out.push_back(static_cast<uint8_t>(length - blocks * skip_block_bytes));
  } else {
    // 256 blocks; short of 32,768 only when the skip ends the plane.
    out.push_back(skip_blocks);
    out.push_back(
        static_cast<uint8_t>(length < shortest_full_skip && to_end ? 0 : length - shortest_full_skip));
  }
}

// A skip of `length` bytes, then the change's control byte comes; with
// `to_end` a skip of the last `length` bytes of a plane, with the control
// byte that the plane's end consumes.
void put_skip(std::vector<uint8_t>& out, uint32_t length, bool to_end) {
  const std::vector<uint32_t>& first = to_end ? skip_plan().end_first : skip_plan().first;
  while (first[length] != 0) {
    put_one_skip(out, first[length], false);
    out.push_back(control_nothing);
    length -= first[length];
  }
  put_one_skip(out, length, to_end);
  if (to_end) out.push_back(control_nothing);
}

}  // namespace

int mode_record_of(int width, int height) {
  for (int r = 0; r < mode_records; ++r)
    if (width == picture_width && height == lines_of_mode[r]) return r;
  return -1;
}

std::array<Plane, planes> split_planes(const Picture16& picture) {
  std::array<Plane, planes> out;
  const size_t stride = static_cast<size_t>(picture.width) / 8;
  for (Plane& p : out) p.assign(stride * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t colour = picture.pixels[size_t(y) * picture.width + x];
      const size_t at = size_t(y) * stride + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      for (int p = 0; p < planes; ++p)
        if (colour & (1 << p)) out[p][at] |= bit;
    }
  }
  return out;
}

void encode_full_plane(const uint8_t* plane, uint32_t size, std::vector<uint8_t>& out) {
  if (size == 0) return;
  const std::vector<uint32_t> run = equal_runs(plane, size);
  std::vector<uint32_t> cost(size + 1, never);
  std::vector<Choice> choice(size);
  RangeMin cost_at(size + 1), cost_plus_position(size + 1);
  cost[size] = 0;
  cost_at.set(size, 0);
  cost_plus_position.set(size, size);
  for (uint32_t i = size; i-- > 0;) {
    cost[i] = cheapest_item(i, size, run[i], cost_at, cost_plus_position, cost, choice[i]);
    cost_at.set(i, cost[i]);
    cost_plus_position.set(i, cost[i] + i);
  }
  for (uint32_t i = 0; i < size; i += choice[i].length) {
    if (choice[i].item == Item::run)
      put_run(out, choice[i].length, plane[i]);
    else
      put_literal(out, plane + i, choice[i].length);
  }
}

void encode_delta_plane(const uint8_t* changes, uint32_t size, std::vector<uint8_t>& out) {
  if (size == 0) return;
  const std::vector<uint32_t> run = equal_runs(changes, size);
  std::vector<uint32_t> zeros(size + 1, 0);
  for (uint32_t i = size; i-- > 0;) zeros[i] = changes[i] == 0 ? zeros[i + 1] + 1 : 0;

  // skip[i]: the cheapest coding from i when a skip comes next (skip[size]
  // = 0: the plane ended with a change); change[i]: when a change does.
  std::vector<uint32_t> skip(size + 1, never), change(size + 1, never);
  std::vector<Choice> change_choice(size);
  std::vector<uint32_t> skip_length(size, 0);
  std::vector<bool> skip_ends(size, false);
  RangeMin skip_at(size + 1), skip_plus_position(size + 1), change_at(size + 1);
  skip[size] = 0;
  skip_at.set(size, 0);
  skip_plus_position.set(size, size);
  for (uint32_t i = size; i-- > 0;) {
    change[i] = cheapest_item(i, size, run[i], skip_at, skip_plus_position, skip, change_choice[i]);
    change_at.set(i, change[i]);

    const SkipPlan& plan = skip_plan();
    uint32_t best = never;
    if (zeros[i] == size - i) {
      best = plan.end_cost[size - i];
      skip_ends[i] = true;
      skip_length[i] = size - i;
    }
    // A skip of k unchanged bytes, then a change at i + k: over each stretch
    // of lengths that cost the same, the cheapest change after it.
    const uint32_t most = std::min(zeros[i], size - i - 1);
    for (const SkipPiece& piece : plan.pieces) {
      if (piece.low > most) break;
      uint32_t where = 0;
      const uint32_t cost =
          piece.cost + change_at.least(i + piece.low, i + std::min(piece.high, most), where);
      if (cost < best) {
        best = cost;
        skip_ends[i] = false;
        skip_length[i] = where - i;
      }
    }
    skip[i] = best;
    skip_at.set(i, best);
    skip_plus_position.set(i, best + i);
  }

  uint32_t i = 0;
  while (i < size) {
    put_skip(out, skip_length[i], skip_ends[i]);
    if (skip_ends[i]) return;
    i += skip_length[i];
    const Choice c = change_choice[i];
    if (c.item == Item::run)
      put_run(out, c.length, changes[i]);
    else
      put_literal(out, changes + i, c.length);
    i += c.length;
  }
}

namespace {

void put_word(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

void put_tag(std::vector<uint8_t>& out, uint16_t number, uint16_t value) {
  put_word(out, number);
  put_word(out, value);
}

void put_word_at(std::vector<uint8_t>& out, size_t at, uint16_t w) {
  out[at] = static_cast<uint8_t>(w);
  out[at + 1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace

std::vector<uint8_t> encode_full_frame(const Picture16& picture) {
  const int record = mode_record_of(picture.width, picture.height);
  std::vector<uint8_t> out;
  put_word(out, static_cast<uint16_t>(picture.width));
  put_word(out, static_cast<uint16_t>(picture.height));
  put_word(out, 6);
  const size_t tags = out.size();
  const uint16_t palette_at = static_cast<uint16_t>(tags + 6 * tag_bytes);
  const uint16_t planes_at = static_cast<uint16_t>(palette_at + palette_bytes);
  put_tag(out, tag_mode, static_cast<uint16_t>(record));
  put_tag(out, tag_planes, planes);
  put_tag(out, tag_first_plane, 0);
  put_tag(out, tag_kind, kind_full);
  put_tag(out, tag_plane_data, planes_at);
  put_tag(out, tag_palette, palette_at);
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  for (const Plane& plane : split_planes(picture))
    encode_full_plane(plane.data(), static_cast<uint32_t>(plane.size()), out);
  return out;
}

std::vector<uint8_t> encode_delta_frame(const Picture16& previous, const Picture16& next) {
  const int record = mode_record_of(next.width, next.height);
  std::vector<uint8_t> out;
  put_word(out, static_cast<uint16_t>(next.width));
  put_word(out, static_cast<uint16_t>(next.height));
  put_word(out, 5);
  put_tag(out, tag_mode, static_cast<uint16_t>(record));
  put_tag(out, tag_planes, planes);
  put_tag(out, tag_first_plane, 0);
  put_tag(out, tag_kind, kind_delta);
  put_tag(out, tag_plane_data, 0);
  put_word_at(out, out.size() - 2, static_cast<uint16_t>(out.size()));
  put_word(out, 0);  // the delta frame's own tag count
  const auto before = split_planes(previous), after = split_planes(next);
  Plane changes;
  for (int p = 0; p < planes; ++p) {
    changes.resize(after[p].size());
    for (size_t i = 0; i < changes.size(); ++i) changes[i] = before[p][i] ^ after[p][i];
    encode_delta_plane(changes.data(), static_cast<uint32_t>(changes.size()), out);
  }
  return out;
}

}  // namespace frames
