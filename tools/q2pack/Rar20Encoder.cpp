/*
 * Compresses a list of members into one byte buffer each, working on a single joined copy of their
 * bytes. StreamEncoder parses every segment into tokens, by hash-chain matching or audio
 * prediction, groups the tokens into blocks with Huffman tables of their own, then writes the
 * bits. The steps must run in that order, once per object, since tokens, old distances and audio
 * predictors carry over from segment to segment. Audio or LZ is settled beforehand for each
 * member, either by the options or by trial parses of a sample.
 */
#include "Rar20Encoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Huffman.h"
#include "archive/Rar20Format.h"

using namespace rar20;

namespace {

constexpr uint32_t kMaxDistance = kWindowSize - 1;
constexpr uint32_t kMaxMatch = 260;  // longest match of any kind, with its distance bonus
constexpr int kLiteralBits = 8;      // the parser's estimate of a literal's cost

enum Kind : uint8_t { kPlain, kLong, kOld, kShort, kAudio };

// One coded element: a literal or repeat (main symbol only), a match with
// its slots and extra bits, or an audio prediction error of one channel.
struct Token {
  uint16_t main;
  // The distance slot of a long match or the length slot of an old-distance match; 0 for the other
  // kinds.
  uint8_t second;
  uint8_t channel;
  uint8_t kind;
  uint8_t bits1, bits2;
  uint32_t extra1, extra2;
};

// chainDepth caps the chain candidates tried per position, a match of niceLength ends the chain
// search and skips the lazy step, and chunkTokens is the piece size SplitBlocks starts from.
struct LevelSettings {
  int chainDepth;
  bool lazy;
  uint32_t niceLength;
  size_t chunkTokens;
};

LevelSettings Settings(int level) {
  switch (std::clamp(level, 1, 5)) {
    case 1: return {4, false, 32, 16384};
    case 2: return {16, true, 64, 16384};
    case 3: return {64, true, 128, 8192};
    case 4: return {256, true, 200, 8192};
    default: return {512, true, kMaxMatch, 4096};
  }
}

struct SlotTables {
  // Indexed by a length less its minimum and bonus; the match limits in Evaluate keep that within
  // 0-255.
  uint8_t length[256];
  SlotTables() {
    for (int s = 0; s < 28; ++s)
      for (int v = kLengthBase[s]; v < 256 && v < kLengthBase[s] + (1 << kLengthBits[s]); ++v) length[v] = uint8_t(s);
  }
};
const SlotTables slots;

int DistanceSlot(uint32_t value) {
  return int(std::upper_bound(kDistanceBase, kDistanceBase + 48, value) - kDistanceBase) - 1;
}
int ShortSlot(uint32_t value) {
  return int(std::upper_bound(kShortDistanceBase, kShortDistanceBase + 8, value) - kShortDistanceBase) - 1;
}

Token Plain(uint32_t symbol) { return Token{uint16_t(symbol), 0, 0, kPlain, 0, 0, 0, 0}; }

Token LongMatch(uint32_t length, uint32_t distance) {
  // Needs length >= 3 + bonus, or the unsigned subtraction wraps. The bonus is taken off because a
  // reader adds it back from the distance alone.
  uint32_t coded = length - LongMatchBonus(distance) - 3;
  int s = slots.length[coded];
  int d = DistanceSlot(distance - 1);
  return Token{uint16_t(kFirstLongSymbol + s), uint8_t(d), 0, kLong, kLengthBits[s], kDistanceBits[d],
               coded - kLengthBase[s], distance - 1 - kDistanceBase[d]};
}

Token OldMatch(int k, uint32_t length, uint32_t distance) {
  uint32_t coded = length - OldDistanceBonus(distance) - 2;
  int r = slots.length[coded];
  return Token{uint16_t(256 + k), uint8_t(r), 0, kOld, kLengthBits[r], 0, coded - kLengthBase[r], 0};
}

Token ShortMatch(uint32_t distance) {
  int k = ShortSlot(distance - 1);
  return Token{uint16_t(kFirstShortSymbol + k), 0, 0, kShort, kShortDistanceBits[k], 0,
               distance - 1 - kShortDistanceBase[k], 0};
}

uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    // On a little-endian machine the lowest set bit of the XOR lies in the first byte that
    // differs: bit 17 gives 17 >> 3 = 2 more equal bytes.
    if (x != y) return n + uint32_t(__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Hash chains over the stream: 4-byte keys for long matches (selective
// enough that a bounded walk reaches the far candidates in text), the
// latest position of each 3-byte key for matches of three, and the latest
// position of each byte pair for short ones.
class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size)
      : data_(data), size_(size), head4_(1 << 18, -1),
        // Positions index the chain modulo the window; a shorter stream needs no more links than bytes.
        prev_(std::min<size_t>(kWindowSize, size), -1),
        head3_(1 << 16, -1),
        head2_(65536, -1) {}

  // Positions enter once and in order, and only those below p, so a search at p never meets
  // itself. The first call after audio segments also adds their bytes, which makes them match
  // sources for later LZ members.
  void InsertUpTo(size_t p) {
    for (; inserted_ < p; ++inserted_) {
      size_t q = inserted_;
      if (q + 3 < size_) {
        uint32_t h = Hash4(q);
        // This slot may have held the link of the position one window earlier, so old chains can
        // come to point at newer positions; Evaluate stops when a link does not go back.
        prev_[q & kWindowMask] = head4_[h];
        head4_[h] = int32_t(q);
      }
      if (q + 2 < size_) head3_[Hash3(q)] = int32_t(q);
      if (q + 1 < size_) head2_[data_[q] << 8 | data_[q + 1]] = int32_t(q);
    }
  }

  // The chain of earlier positions with the same 4-byte key (p + 3 < size).
  int32_t Head4(size_t p) const { return head4_[Hash4(p)]; }
  int32_t Previous(int32_t q) const { return prev_[uint32_t(q) & kWindowMask]; }
  // The latest earlier position with the same 3-byte key (p + 2 < size).
  int32_t Head3(size_t p) const { return head3_[Hash3(p)]; }
  int32_t Head2(size_t p) const { return head2_[data_[p] << 8 | data_[p + 1]]; }

 private:
  uint32_t Hash4(size_t p) const {
    uint32_t key;
    std::memcpy(&key, data_ + p, 4);
    return (key * 2654435761u) >> 14;
  }
  uint32_t Hash3(size_t p) const {
    uint32_t key = uint32_t(data_[p]) << 16 | uint32_t(data_[p + 1]) << 8 | data_[p + 2];
    return (key * 2654435761u) >> 16;
  }
  const uint8_t* data_;
  size_t size_;
  std::vector<int32_t> head4_, prev_, head3_, head2_;
  size_t inserted_ = 0;
};

struct Segment {
  size_t begin, end;   // bytes of the stream
  int channels;        // 0: LZ
  size_t firstToken;
};

struct Block {
  size_t begin, end;   // tokens
  int channels;        // 0: LZ
  std::vector<uint32_t> frequencies;  // the 1028-entry table layout
  uint8_t lengths[kOldLengthsSize];
  uint64_t codeBits;
  uint64_t tableEstimate;
};

int TableSize(int channels) { return channels ? channels * kAudioSymbols : kLzTableSize; }

// Huffman lengths for every code of a table layout.
void TableLengths(const uint32_t* frequencies, int channels, uint8_t* lengths) {
  // Entries past the layout in use stay zero, so a larger table that follows is compared with
  // zeros there.
  std::memset(lengths, 0, kOldLengthsSize);
  if (channels) {
    for (int c = 0; c < channels; ++c)
      HuffmanLengths(frequencies + c * kAudioSymbols, kAudioSymbols, kMaxCodeLength, lengths + c * kAudioSymbols);
  } else {
    HuffmanLengths(frequencies, kMainSymbols, kMaxCodeLength, lengths);
    HuffmanLengths(frequencies + kMainSymbols, kDistanceSymbols, kMaxCodeLength, lengths + kMainSymbols);
    HuffmanLengths(frequencies + kMainSymbols + kDistanceSymbols, kRepeatLengthSymbols, kMaxCodeLength,
                   lengths + kMainSymbols + kDistanceSymbols);
  }
}

// A quick guess of what sending `lengths` after `old` costs.
uint64_t EstimateTableBits(const uint8_t* lengths, const uint8_t* old, int size) {
  uint64_t bits = 80;
  for (int i = 0; i < size; ++i) bits += lengths[i] == old[i] ? 1 : lengths[i] == 0 ? 2 : 5;
  return bits;
}

class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    if (!bits) return;
    // Earlier bits move up, so the first value lands in the high bits: 5 in 3 bits, then 1 in 5
    // bits, gives 10100001. At most 7 bits wait between calls, and stale ones above them are cut
    // by the cast to a byte.
    accumulator_ = accumulator_ << bits | (value & ((1u << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      out.push_back(uint8_t(accumulator_ >> count_));
    }
  }
  void Finish() {
    if (count_) out.push_back(uint8_t(accumulator_ << (8 - count_)));
    count_ = 0;
  }
  std::vector<uint8_t> out;

 private:
  uint64_t accumulator_ = 0;
  int count_ = 0;
};

// How one table is sent: every entry as a change to the old length (0-15)
// or as a run (16 repeats the previous length 3-6 times, 17 and 18 give 3-10
// and 11-138 zero lengths), coded with the 19-symbol bit-length code.
struct TablePlan {
  bool keepOld = false;
  uint8_t bitLengths[kBitLengthSymbols] = {0};
  std::vector<std::pair<uint8_t, uint8_t>> items;  // symbol, run count or 0
  uint64_t bits = 0;
};

// Finds the cheapest item sequence by dynamic programming from the table's end: best[i] is the
// cost of entries i and up. Item costs depend on the bit-length code, which depends on the items,
// so three passes start from a flat 4 bits and refine the costs with the code just built.
TablePlan PlanTable(const uint8_t* lengths, int size, const uint8_t* old, bool keepOld) {
  std::vector<int> zeroRun(size + 1, 0), repeatRun(size + 1, 0);
  for (int i = size - 1; i >= 0; --i) {
    zeroRun[i] = lengths[i] == 0 ? zeroRun[i + 1] + 1 : 0;
    // repeatRun[i] counts the entries from i on that equal entry i - 1; it is 0 at the start,
    // where there is nothing to repeat.
    repeatRun[i] = (i > 0 && lengths[i] == lengths[i - 1]) ? repeatRun[i + 1] + 1 : 0;
  }
  // Differences wrap modulo 16: old length 5 and new length 3 give 14, and 5 + 14 = 19 is 3 again.
  // Runs, in contrast, stand for the lengths themselves and not for changes.
  auto delta = [&](int i) { return uint8_t((lengths[i] - (keepOld ? old[i] : 0)) & 15); };

  uint32_t cost[kBitLengthSymbols];
  std::fill(cost, cost + kBitLengthSymbols, 4);
  TablePlan plan;
  plan.keepOld = keepOld;
  std::vector<uint64_t> best(size + 1);
  std::vector<std::pair<uint8_t, uint8_t>> choice(size + 1);
  for (int pass = 0; pass < 3; ++pass) {
    best[size] = 0;
    for (int i = size - 1; i >= 0; --i) {
      uint8_t d = delta(i);
      uint64_t value = cost[d] + best[i + 1];
      std::pair<uint8_t, uint8_t> pick{d, 0};
      auto consider = [&](uint8_t symbol, int count, int covered, uint32_t extraBits) {
        uint64_t v = cost[symbol] + extraBits + best[i + covered];
        if (v < value) {
          value = v;
          pick = {symbol, uint8_t(count)};
        }
      };
      int toEnd = size - i;
      if (i > 0 && repeatRun[i] > 0) {
        for (int k = 3; k <= std::min(6, repeatRun[i]); ++k) consider(16, k, k, 2);
        // With one or two entries left, the shortest run is still usable: it counts 3, and the
        // surplus falls past the end of the table.
        if (repeatRun[i] == toEnd && toEnd < 3) consider(16, 3, toEnd, 2);
      }
      if (zeroRun[i] > 0) {
        for (int k = 3; k <= std::min(10, zeroRun[i]); ++k) consider(17, k, k, 3);
        if (zeroRun[i] == toEnd && toEnd < 3) consider(17, 3, toEnd, 3);
        for (int k = 11; k <= std::min(138, zeroRun[i]); ++k) consider(18, k, k, 7);
        if (zeroRun[i] == toEnd && toEnd < 11) consider(18, 11, toEnd, 7);
      }
      best[i] = value;
      choice[i] = pick;
    }
    plan.items.clear();
    uint32_t frequencies[kBitLengthSymbols] = {0};
    for (int i = 0; i < size;) {
      auto item = choice[i];
      plan.items.push_back(item);
      ++frequencies[item.first];
      i += item.second ? std::min<int>(item.second, size - i) : 1;
    }
    HuffmanLengths(frequencies, kBitLengthSymbols, kMaxCodeLength, plan.bitLengths);
    // Symbols that this pass left out keep a finite cost, so the next pass can still choose them.
    for (int s = 0; s < kBitLengthSymbols; ++s) cost[s] = plan.bitLengths[s] ? plan.bitLengths[s] : 12;
  }
  // Two flag bits and 19 lengths of 4 bits make 78. The channel bits of audio are left out, as
  // they add the same to both plans compared in WriteTables.
  plan.bits = 2 + 4 * kBitLengthSymbols;
  for (auto& item : plan.items)
    plan.bits += plan.bitLengths[item.first] + (item.first == 16 ? 2 : item.first == 17 ? 3 : item.first == 18 ? 7 : 0);
  return plan;
}

// Plans the table both from scratch and as changes, and sends the smaller; a tie goes to the one
// from scratch. old must be the lengths of the block written just before, or zeros for the first.
void WriteTables(BitWriter& w, const uint8_t* lengths, int channels, const uint8_t* old) {
  int size = TableSize(channels);
  TablePlan fresh = PlanTable(lengths, size, old, false);
  TablePlan changes = PlanTable(lengths, size, old, true);
  const TablePlan& plan = changes.bits < fresh.bits ? changes : fresh;
  w.Put(channels ? 1 : 0, 1);
  w.Put(plan.keepOld ? 1 : 0, 1);
  if (channels) w.Put(uint32_t(channels - 1), 2);
  for (int s = 0; s < kBitLengthSymbols; ++s) w.Put(plan.bitLengths[s], 4);
  uint32_t codes[kBitLengthSymbols];
  CanonicalCodes(plan.bitLengths, kBitLengthSymbols, codes);
  for (auto& item : plan.items) {
    w.Put(codes[item.first], plan.bitLengths[item.first]);
    // Counts are sent less the run's minimum: 138 zeros go out as symbol 18 and then 127 in 7
    // bits.
    if (item.first == 16) w.Put(item.second - 3, 2);
    if (item.first == 17) w.Put(item.second - 3, 3);
    if (item.first == 18) w.Put(item.second - 11, 7);
  }
}

// One stream of members that share the window and the coding state.
class StreamEncoder {
 public:
  StreamEncoder(const std::vector<MemberInput>& members, const std::vector<int>& channels, int level)
      : settings_(Settings(level)) {
    size_t total = 0;
    for (auto& m : members) total += m.size;
    data_.reserve(total);
    for (size_t i = 0; i < members.size(); ++i) {
      segments_.push_back({data_.size(), data_.size() + members[i].size, channels[i], 0});
      // The bytes are copied into one buffer, so matches can reach back into earlier members and
      // the inputs are not needed after construction.
      data_.insert(data_.end(), members[i].data, members[i].data + members[i].size);
    }
  }

  // Parses every member into tokens. The match finder's tables (megabytes)
  // are made only for a stream with LZ members: the audio channel counts
  // are chosen by parsing a sample as audio several times over.
  void Parse() {
    std::optional<MatchFinder> finder;
    size_t audioBytes = 0;
    for (const Segment& segment : segments_) {
      if (segment.channels) audioBytes += segment.end - segment.begin;
    }
    tokens_.reserve(tokens_.size() + audioBytes);  // one token per audio byte
    for (Segment& segment : segments_) {
      segment.firstToken = tokens_.size();
      if (segment.channels) {
        ParseAudio(segment);
      } else {
        if (!finder) finder.emplace(data_.data(), data_.size());
        ParseLz(*finder, segment);
      }
    }
  }

  // The estimated coded size in bits of all tokens with one set of tables.
  uint64_t EstimateBits() const {
    std::vector<uint32_t> frequencies(kOldLengthsSize, 0);
    uint64_t extra = 0;
    for (const Token& t : tokens_) {
      Count(t, frequencies.data());
      extra += t.bits1 + t.bits2;
    }
    uint8_t lengths[kOldLengthsSize];
    // One table layout is used for all tokens, so the segments must share a channel count, as the
    // single sample in DetectAudioChannels does. The cost of sending the tables is not included.
    int channels = segments_.empty() ? 0 : segments_[0].channels;
    TableLengths(frequencies.data(), channels, lengths);
    return extra + CodedBits(frequencies.data(), lengths, TableSize(channels));
  }

  // Parses and estimates the coded size, for choosing a coding.
  uint64_t EncodeBitsEstimate() {
    Parse();
    return EstimateBits();
  }

  std::vector<std::vector<uint8_t>> Encode() {
    Parse();
    SplitBlocks();
    return Emit();
  }

 private:
  // Must count just the symbols that Emit writes for a token, or one could come up there with no
  // code.
  static void Count(const Token& t, uint32_t* frequencies) {
    if (t.kind == kAudio) {
      ++frequencies[t.channel * kAudioSymbols + t.main];
      return;
    }
    ++frequencies[t.main];
    if (t.kind == kLong) ++frequencies[kMainSymbols + t.second];
    if (t.kind == kOld) ++frequencies[kMainSymbols + kDistanceSymbols + t.second];
  }

  void ParseAudio(const Segment& segment) {
    int channels = segment.channels;
    // The turn of the channels runs on between members; it goes back to 0 here only when the new
    // member has too few channels for it.
    if (currentChannel_ >= channels) currentChannel_ = 0;
    for (size_t p = segment.begin; p < segment.end; ++p) {
      AudioChannel& channel = audio_[currentChannel_];
      uint32_t predicted = channel.Predict(channelDelta_);
      // The error is taken modulo 256 and a reader subtracts it: prediction 10 and byte 12 give
      // 254, and 10 - 254 = -244 is 12 again.
      uint32_t delta = (predicted - data_[p]) & 0xFF;
      channel.Apply(predicted, delta, channelDelta_);
      tokens_.push_back(Token{uint16_t(delta), 0, uint8_t(currentChannel_), kAudio, 0, 0, 0, 0});
      if (++currentChannel_ == channels) currentChannel_ = 0;
    }
  }

  struct Candidate {
    Token token;
    uint32_t length = 0;
    uint32_t distance = 0;
    int score = 0;  // bits saved against literals
    bool repeat = false;
  };

  // Fixed guesses, because real code lengths are known only after the tokens have been counted: 9
  // bits for a long match's main symbol and 5 for its distance slot, for example.
  static int TokenBits(const Token& t) {
    switch (t.kind) {
      case kLong: return 9 + 5 + t.bits1 + t.bits2;
      case kOld: return 6 + 3 + t.bits1;
      case kShort: return 8 + t.bits1;
      default: return 6;  // repeat
    }
  }

  void Offer(Candidate& best, const Token& token, uint32_t length, uint32_t distance, bool repeat) {
    int score = kLiteralBits * int(length) - TokenBits(token);
    // Ties keep the earlier offer, and a score of 0 or less is never taken. A short match with 2
    // extra bits scores 16 - 10 = 6; a repeat of length 5 scores 40 - 6 = 34.
    if (score > best.score) best = Candidate{token, length, distance, score, repeat};
  }

  // Tries each kind of match at p and keeps the one with the best score, not the longest. end is
  // the member's end, which no match crosses, though its source may lie in an earlier member.
  Candidate Evaluate(const MatchFinder& finder, size_t p, size_t end) {
    Candidate best;
    const uint8_t* here = data_.data() + p;
    uint32_t left = uint32_t(std::min<size_t>(end - p, kMaxMatch));
    if (left < 2) return best;

    // A repeat carries neither length nor distance, so it counts only if the whole last length
    // matches again.
    if (lastLength_ >= 2 && lastLength_ <= left && lastDistance_ <= p &&
        MatchLength(here, here - lastDistance_, lastLength_) == lastLength_)
      Offer(best, Plain(kRepeatSymbol), lastLength_, lastDistance_, true);

    for (int k = 1; k <= 4; ++k) {
      // Walks the ring from the newest distance to the oldest. Unsigned wrap is harmless under the
      // mask: with the pointer at 0, k = 1 picks slot 3. A slot not yet filled holds 0.
      uint32_t distance = oldDistance_[(oldDistancePtr_ - k) & 3];
      if (distance == 0 || distance > p) continue;
      uint32_t bonus = OldDistanceBonus(distance);
      uint32_t length = MatchLength(here, here - distance, std::min(left, 257 + bonus));
      if (length >= 2 + bonus) Offer(best, OldMatch(k, length, distance), length, distance, false);
    }

    if (left >= 3) {
      uint32_t longest = 0;
      auto consider = [&](int32_t q) {
        uint32_t distance = uint32_t(p - size_t(q));
        // To beat longest, a candidate must agree at that offset, so one byte can rule it out
        // before a full comparison.
        if (distance > kMaxDistance || longest >= left || data_[size_t(q) + longest] != here[longest]) return;
        uint32_t bonus = LongMatchBonus(distance);
        uint32_t length = MatchLength(here, here - distance, std::min(left, 258 + bonus));
        // Chains run from near to far, so an equal length farther back is not worth offering. A
        // match shorter than 3 + bonus cannot be coded, as LongMatch would underflow.
        if (length > longest && length >= 3 + bonus) {
          longest = length;
          Offer(best, LongMatch(length, distance), length, distance, false);
        }
      };
      if (left >= 4) {
        int depth = settings_.chainDepth;
        for (int32_t q = finder.Head4(p); q >= 0 && depth-- > 0;) {
          consider(q);
          if (longest >= settings_.niceLength) break;
          int32_t next = finder.Previous(q);
          // A link that does not go back belongs to a newer position that reused the slot;
          // following it could loop.
          if (next >= q) break;
          q = next;
        }
      }
      if (longest < 4) {
        int32_t q = finder.Head3(p);
        if (q >= 0 && size_t(q) < p) consider(q);
      }
    }

    int32_t q = finder.Head2(p);
    if (q >= 0 && p - size_t(q) <= 256) Offer(best, ShortMatch(uint32_t(p - size_t(q))), 2, uint32_t(p - size_t(q)), false);
    return best;
  }

  void Take(const Candidate& c) {
    tokens_.push_back(c.token);
    // Every match, even a repeat or an old distance, goes into the ring, as a reader does the
    // same; leaving one out would shift the meaning of k in later matches.
    oldDistance_[oldDistancePtr_++ & 3] = c.distance;
    lastDistance_ = c.distance;
    lastLength_ = c.length;
  }

  // Greedy parsing with an optional one-byte delay: if the match at p + 1 scores higher, p goes
  // out as a literal and that match, kept as pending, is then tested against p + 2 in the same
  // way.
  void ParseLz(MatchFinder& finder, const Segment& segment) {
    size_t p = segment.begin;
    bool havePending = false;
    Candidate pending;
    while (p < segment.end) {
      finder.InsertUpTo(p);
      // The pending candidate is still valid, since a literal changes neither the old distances
      // nor the last match.
      Candidate best = havePending ? pending : Evaluate(finder, p, segment.end);
      havePending = false;
      if (best.score > 0 && settings_.lazy && best.length < settings_.niceLength && p + 1 < segment.end) {
        finder.InsertUpTo(p + 1);
        Candidate next = Evaluate(finder, p + 1, segment.end);
        if (next.score > best.score) {
          tokens_.push_back(Plain(data_[p]));
          ++p;
          pending = next;
          havePending = true;
          continue;
        }
      }
      if (best.score > 0) {
        Take(best);
        p += best.length;
      } else {
        tokens_.push_back(Plain(data_[p]));
        ++p;
      }
    }
  }

  // Cuts the tokens into blocks with tables of their own, merging pieces
  // whose statistics are alike enough that new tables would not pay.
  void SplitBlocks() {
    size_t segmentIndex = 0;
    for (size_t begin = 0; begin < tokens_.size();) {
      while (segmentIndex + 1 < segments_.size() && segments_[segmentIndex + 1].firstToken <= begin) ++segmentIndex;
      int channels = segments_[segmentIndex].channels;
      int size = TableSize(channels);
      size_t limit = tokens_.size();
      // A block has one table layout, so it ends where a segment with another channel count
      // begins.
      for (size_t s = segmentIndex + 1; s < segments_.size(); ++s) {
        if (segments_[s].channels != channels) {
          limit = segments_[s].firstToken;
          break;
        }
      }
      size_t end = std::min(limit, begin + settings_.chunkTokens);
      // A short tail joins this piece: with 8192-token pieces and 10000 tokens left, 1808 would
      // remain, under 2048, so one piece takes all.
      if (end < limit && limit - end < settings_.chunkTokens / 4) end = limit;

      Block chunk = MakeBlock(begin, end, channels);
      if (!blocks_.empty() && blocks_.back().channels == channels) {
        Block& last = blocks_.back();
        // A merged block would be sent after the block before last, so its table is priced against
        // that one.
        const uint8_t* beforeLast = blocks_.size() > 1 ? blocks_[blocks_.size() - 2].lengths : zeros_;
        uint64_t separate = last.codeBits + last.tableEstimate + chunk.codeBits +
                            EstimateTableBits(chunk.lengths, last.lengths, size) + 8;
        Block merged = MakeBlock(last.begin, end, channels, &last.frequencies, &chunk.frequencies);
        merged.tableEstimate = EstimateTableBits(merged.lengths, beforeLast, size);
        if (merged.codeBits + merged.tableEstimate <= separate) {
          last = std::move(merged);
          begin = end;
          continue;
        }
      }
      chunk.tableEstimate = EstimateTableBits(chunk.lengths, blocks_.empty() ? zeros_ : blocks_.back().lengths, size);
      blocks_.push_back(std::move(chunk));
      begin = end;
    }
  }

  Block MakeBlock(size_t begin, size_t end, int channels, const std::vector<uint32_t>* a = nullptr,
                  const std::vector<uint32_t>* b = nullptr) {
    Block block;
    block.begin = begin;
    block.end = end;
    block.channels = channels;
    block.frequencies.assign(kOldLengthsSize, 0);
    if (a && b) {
      for (int i = 0; i < kOldLengthsSize; ++i) block.frequencies[i] = (*a)[i] + (*b)[i];
    } else {
      for (size_t t = begin; t < end; ++t) Count(tokens_[t], block.frequencies.data());
    }
    TableLengths(block.frequencies.data(), channels, block.lengths);
    block.codeBits = CodedBits(block.frequencies.data(), block.lengths, TableSize(channels));
    block.tableEstimate = 0;
    return block;
  }

  std::vector<std::vector<uint8_t>> Emit() {
    // Each block but the last ends with the new-tables symbol of the code
    // in use there: the main code, or the audio code of the next channel.
    std::vector<int> switchCode(blocks_.size(), 0);
    for (size_t b = 0; b + 1 < blocks_.size(); ++b) {
      Block& block = blocks_[b];
      if (block.channels) {
        // A reader is due for the channel after the last token: with 2 channels and the last token
        // on channel 1, that is channel 0.
        int channel = (tokens_[block.end - 1].channel + 1) % block.channels;
        switchCode[b] = channel;
        ++block.frequencies[channel * kAudioSymbols + kAudioNewTablesSymbol];
      } else {
        ++block.frequencies[kNewTablesSymbol];
      }
      // The extra count gives the switch symbol a code. All lengths must be final before writing
      // starts, since a table may be sent as changes to the one before.
      TableLengths(block.frequencies.data(), block.channels, block.lengths);
    }

    std::vector<BitWriter> writers(segments_.size());
    size_t segment = 0;
    // Moves only forward, so tokens must be asked for in rising order.
    auto segmentOf = [&](size_t token) {
      while (segment + 1 < segments_.size() && segments_[segment + 1].firstToken <= token) ++segment;
      return segment;
    };
    const uint8_t* old = zeros_;
    uint32_t codes[kOldLengthsSize];
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const Block& block = blocks_[b];
      if (b > 0) {
        // The switch and the new tables belong to the member of the token before, so a member's
        // data can end with the tables that the next one starts with.
        BitWriter& w = writers[segmentOf(block.begin - 1)];
        const Block& before = blocks_[b - 1];
        if (before.channels) {
          int base = switchCode[b - 1] * kAudioSymbols;
          // codes still holds the codes of the block before; they are replaced further down, after
          // this symbol is out.
          w.Put(codes[base + kAudioNewTablesSymbol], before.lengths[base + kAudioNewTablesSymbol]);
        } else {
          w.Put(codes[kNewTablesSymbol], before.lengths[kNewTablesSymbol]);
        }
        WriteTables(w, block.lengths, block.channels, old);
      } else {
        WriteTables(writers[segmentOf(block.begin)], block.lengths, block.channels, old);
      }
      old = block.lengths;

      if (block.channels) {
        for (int c = 0; c < block.channels; ++c)
          CanonicalCodes(block.lengths + c * kAudioSymbols, kAudioSymbols, codes + c * kAudioSymbols);
      } else {
        CanonicalCodes(block.lengths, kMainSymbols, codes);
        CanonicalCodes(block.lengths + kMainSymbols, kDistanceSymbols, codes + kMainSymbols);
        CanonicalCodes(block.lengths + kMainSymbols + kDistanceSymbols, kRepeatLengthSymbols,
                       codes + kMainSymbols + kDistanceSymbols);
      }
      const uint8_t* len = block.lengths;
      for (size_t t = block.begin; t < block.end; ++t) {
        const Token& token = tokens_[t];
        BitWriter& w = writers[segmentOf(t)];
        if (token.kind == kAudio) {
          int i = token.channel * kAudioSymbols + token.main;
          w.Put(codes[i], len[i]);
          continue;
        }
        w.Put(codes[token.main], len[token.main]);
        if (token.kind == kLong) {
          w.Put(token.extra1, token.bits1);
          int d = kMainSymbols + token.second;
          w.Put(codes[d], len[d]);
          w.Put(token.extra2, token.bits2);
        } else if (token.kind == kOld) {
          int r = kMainSymbols + kDistanceSymbols + token.second;
          w.Put(codes[r], len[r]);
          w.Put(token.extra1, token.bits1);
        } else if (token.kind == kShort) {
          w.Put(token.extra1, token.bits1);
        }
      }
    }
    std::vector<std::vector<uint8_t>> packed;
    for (BitWriter& w : writers) {
      // Every member ends on a whole byte, though the code tables and the window run on.
      w.Finish();
      packed.push_back(std::move(w.out));
    }
    return packed;
  }

  LevelSettings settings_;
  std::vector<uint8_t> data_;
  std::vector<Segment> segments_;
  std::vector<Token> tokens_;
  std::vector<Block> blocks_;
  uint8_t zeros_[kOldLengthsSize] = {0};

  // LZ state that a reader keeps in step; audio segments leave it as it is.
  uint32_t oldDistance_[4] = {0, 0, 0, 0};
  uint32_t oldDistancePtr_ = 0;
  uint32_t lastDistance_ = 0;
  uint32_t lastLength_ = 0;
  AudioChannel audio_[kMaxChannels] = {};
  int32_t channelDelta_ = 0;
  int currentChannel_ = 0;
};

int ChannelsFor(const MemberInput& member, const EncoderOptions& options) {
  if (member.size == 0 || options.audioChannels == 0) return 0;
  if (options.audioChannels > 0) return std::min(options.audioChannels, kMaxChannels);
  return DetectAudioChannels(member.data, member.size, options.level);
}

}  // namespace

int DetectAudioChannels(const uint8_t* data, size_t size, int level) {
  if (size < 1024) return 0;
  MemberInput sample{data, std::min<size_t>(size, 256 * 1024)};
  uint64_t lzBits = StreamEncoder({sample}, {0}, std::min(level, 2)).EncodeBitsEstimate();
  int bestChannels = 0;
  // Audio must come in below 15/16 of the LZ estimate: 160000 bits for LZ leave a bar of 150000.
  uint64_t bestBits = lzBits - lzBits / 16;  // audio has to win clearly
  for (int channels = 1; channels <= kMaxChannels; ++channels) {
    uint64_t bits = StreamEncoder({sample}, {channels}, level).EncodeBitsEstimate();
    if (bits < bestBits) {
      bestBits = bits;
      bestChannels = channels;
    }
  }
  return bestChannels;
}

std::vector<EncodedMember> EncodeSolid(const std::vector<MemberInput>& members, const EncoderOptions& options) {
  std::vector<EncodedMember> result(members.size());
  std::vector<MemberInput> present;
  std::vector<int> channels;
  std::vector<size_t> index;
  for (size_t i = 0; i < members.size(); ++i) {
    // Empty members are left out of the stream and keep an empty result; index maps the others
    // back to their places.
    if (members[i].size == 0) continue;
    present.push_back(members[i]);
    channels.push_back(ChannelsFor(members[i], options));
    index.push_back(i);
  }
  if (present.empty()) return result;
  std::vector<std::vector<uint8_t>> packed = StreamEncoder(present, channels, options.level).Encode();
  for (size_t i = 0; i < present.size(); ++i) {
    result[index[i]].packed = std::move(packed[i]);
    result[index[i]].audioChannels = channels[i];
  }
  return result;
}

EncodedMember EncodeMember(const MemberInput& member, const EncoderOptions& options) {
  // A list of one makes a fresh stream; an empty member still yields one empty result, so [0]
  // exists.
  return EncodeSolid({member}, options)[0];
}
