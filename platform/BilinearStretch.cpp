/*
 * Scales a 32-bit picture bilinearly into a clipped part of another image. Column and row
 * positions are first turned into pairs of neighbouring source pixels with weights; then each
 * needed source row is resampled across into a two-line cache, and each output line is blended
 * from one or two cached lines. SSE2 and AVX2 versions of both passes use the same arithmetic and
 * share scalar loops for the leftovers, so they give the same pixels. The AVX2 functions may run
 * only after the processor check.
 */
#include "platform/BilinearStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <immintrin.h>

namespace tovi {

namespace {

// Weights are in 256ths: a pixel times 256 still fits 16 bits, so one multiply per channel.
constexpr int kOne = 256;

/// The two pixels' weights for each channel, as the multiply wants them.
struct alignas(16) PairWeights {
    // Four weights for the first pixel's channels, then four for the second's. The 16-byte
    // alignment is required by the aligned loads in both passes.
    std::int16_t lanes[8];
};

// One output position as a blend of source pixels first and first + 1. With first 7 and weight 64,
// it takes three quarters of pixel 7 and one quarter of pixel 8.
struct Tap {
    int first;  // the left (upper) of the two source pixels
    int weight; // of the second one, 0..kOne
};

/// Where the centre of each destination pixel falls in the source, as Qt maps them, kept
/// inside [low, high] (at least two pixels apart) the way a repeated edge pixel would be.
std::vector<Tap> Taps(int count, int firstOut, int destinationStart, double sourceStart, double scale, int low,
    int high)
{
    std::vector<Tap> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Pixel centres lie at half positions, hence + 0.5 and - 0.5. Doubling from source 0
        // (scale 0.5) gives -0.25, 0.25, 0.75: the first is clamped to pixel 0 alone, the next two
        // blend pixels 0 and 1 with weights 64 and 192. Counting from destinationStart keeps a
        // clipped stretch in step with the whole one.
        const double at = sourceStart + (firstOut + i + 0.5 - destinationStart) * scale - 0.5;
        int first = static_cast<int>(std::floor(at));
        // A fraction very close to 1 rounds to 256, which means the second pixel alone; first
        // needs no carry.
        int weight = static_cast<int>(std::lround((at - first) * kOne));
        if (first < low) {
            first = low;
            weight = 0;
        } else if (first >= high) {
            // Stepping back by one keeps first + 1 at high, so the passes, which load both pixels
            // whatever the weight, stay inside the row.
            first = high - 1;
            weight = kOne;
        }
        taps[static_cast<std::size_t>(i)] = Tap{first, weight};
    }
    return taps;
}

// The pixels after the last whole vector.
void HorizontalTail(const uchar* row, const std::vector<Tap>& taps, std::size_t from, uchar* out)
{
    // Adding 128 before the shift rounds to nearest, as the vector code does. Values 10 and 20
    // with weight 64 give (1920 + 1280 + 128) >> 8 = 13.
    for (std::size_t i = from; i < taps.size(); ++i) {
        const uchar* a = row + taps[i].first * 4;
        const int w = taps[i].weight;
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = static_cast<uchar>((a[c] * (kOne - w) + a[4 + c] * w + kOne / 2) >> 8);
    }
}

void VerticalTail(const uchar* upper, const uchar* lower, int weight, uchar* out, std::size_t from, std::size_t bytes)
{
    for (std::size_t j = from; j < bytes; ++j)
        out[j] = static_cast<uchar>((upper[j] * (kOne - weight) + lower[j] * weight + kOne / 2) >> 8);
}

/// One source row resampled to the destination's columns.
void Horizontal(const uchar* row, const std::vector<Tap>& taps, const std::vector<PairWeights>& weights, uchar* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kOne / 2);
    const std::size_t count = taps.size();
    std::size_t i = 0;
    // Two output pixels per step; each load takes 8 bytes, the pixel pair that starts at first,
    // and widens them to 16-bit words.
    for (; i + 2 <= count; i += 2) {
        const __m128i a = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[i].first * 4)), zero);
        const __m128i b = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[i + 1].first * 4)), zero);
        const __m128i wa = _mm_mullo_epi16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(weights[i].lanes)));
        const __m128i wb = _mm_mullo_epi16(b, _mm_load_si128(reinterpret_cast<const __m128i*>(weights[i + 1].lanes)));
        // Shifting by 8 bytes moves the second pixel's products under the first's, so the addition
        // blends the pair channel by channel; the unpack then joins the two finished pixels.
        __m128i sum = _mm_unpacklo_epi64(_mm_add_epi16(wa, _mm_srli_si128(wa, 8)), _mm_add_epi16(wb, _mm_srli_si128(wb, 8)));
        // The weights add up to 256, so the largest sum is 255 * 256 + 128 = 65408. That fits 16
        // bits only as unsigned, which is why the shift must be the logical one.
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(sum, sum));
    }
    HorizontalTail(row, taps, i, out);
}

/// Two resampled rows blended into one destination row.
void Vertical(const uchar* upper, const uchar* lower, int weight, uchar* out, std::size_t bytes)
{
    // Must come before any load: the caller passes null for the row that has no weight. The copy
    // also spares the arithmetic.
    if (weight == 0 || weight == kOne) {
        std::memcpy(out, weight == 0 ? upper : lower, bytes);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kOne / 2);
    const __m128i wUpper = _mm_set1_epi16(static_cast<short>(kOne - weight));
    const __m128i wLower = _mm_set1_epi16(static_cast<short>(weight));
    std::size_t j = 0;
    // Sixteen bytes are four pixels. Loads and stores are unaligned because the output may start
    // at any column of the target. The low and high halves are widened and blended apart, then
    // packed back in their original order.
    for (; j + 16 <= bytes; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + j));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wUpper),
                                                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wLower)),
                                               half),
            8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wUpper),
                                                              _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wLower)),
                                                half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(low, high));
    }
    VerticalTail(upper, lower, weight, out, j, bytes);
}

// Enables AVX2 for single functions, so the rest can run on processors without it.
#define TOVI_AVX2 __attribute__((target("avx2")))

// The same two passes four (horizontal) and eight (vertical) pixels at a time.
// Two output pixels' weighted pairs, one in each 128-bit lane, each pair summed into the
// lane's low four words.
TOVI_AVX2 inline __m256i WeighedPairs(
    const uchar* row, const Tap& first, const Tap& second, const PairWeights& wFirst, const PairWeights& wSecond)
{
    // Gathers two pixel pairs that may lie anywhere in the row into one register, first pair low
    // and second pair high. Widening to 16 bits then puts each pair in its own 128-bit lane,
    // beside its own weights.
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first.first * 4));
    const __m128i both = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(row + second.first * 4)));
    const __m256i w
        = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(wFirst.lanes))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(wSecond.lanes)), 1);
    const __m256i product = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(both), w);
    return _mm256_add_epi16(product, _mm256_srli_si256(product, 8));
}

// The same two passes four (horizontal) and eight (vertical) pixels at a time.
TOVI_AVX2 void HorizontalAvx2(
    const uchar* row, const std::vector<Tap>& taps, const std::vector<PairWeights>& weights, uchar* out)
{
    const __m256i half = _mm256_set1_epi16(kOne / 2);
    const std::size_t count = taps.size();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Lanes (0 | 2) and (1 | 3), so that the unpack puts the four in order.
        const __m256i even = WeighedPairs(row, taps[i], taps[i + 2], weights[i], weights[i + 2]);
        const __m256i odd = WeighedPairs(row, taps[i + 1], taps[i + 3], weights[i + 1], weights[i + 3]);
        const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(even, odd), half), 8);
        // The pack works in each lane separately and leaves pixels 0 and 1 in quarter 0, pixels 2
        // and 3 in quarter 2. Selector 0x08 brings these two quarters together in the low half,
        // which is what gets stored.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum, sum), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm256_castsi256_si128(packed));
    }
    HorizontalTail(row, taps, i, out);
}

// Blends 16 bytes of two rows and returns them as 16-bit words, so the caller packs two results
// into 32 bytes. The sums stay below 65536 as in the SSE2 pass.
TOVI_AVX2 inline __m256i BlendRows(__m128i a, __m128i b, __m256i wUpper, __m256i wLower)
{
    const __m256i sum = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_cvtepu8_epi16(a), wUpper), _mm256_mullo_epi16(_mm256_cvtepu8_epi16(b), wLower));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(kOne / 2)), 8);
}

TOVI_AVX2 void VerticalAvx2(const uchar* upper, const uchar* lower, int weight, uchar* out, std::size_t bytes)
{
    // As in Vertical, one pointer may be null here, so this precedes the loads.
    if (weight == 0 || weight == kOne) {
        std::memcpy(out, weight == 0 ? upper : lower, bytes);
        return;
    }
    const __m256i wUpper = _mm256_set1_epi16(static_cast<short>(kOne - weight));
    const __m256i wLower = _mm256_set1_epi16(static_cast<short>(weight));
    std::size_t j = 0;
    for (; j + 32 <= bytes; j += 32) {
        const __m256i low = BlendRows(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + j)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + j)), wUpper, wLower);
        const __m256i high = BlendRows(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + j + 16)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + j + 16)), wUpper, wLower);
        // packus works within 128-bit lanes: put the quarters back in order.
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
    }
    VerticalTail(upper, lower, weight, out, j, bytes);
}

// The processor is asked once, at the first call; later calls reuse the answer.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

// False means the stretch was declined and target is unchanged. True with nothing visible also
// draws nothing.
bool StretchBilinear(const QImage& picture, const QRectF& source, QImage& target, const QRect& destination,
    const QRect& visible, StretchPath path)
{
    if (picture.depth() != 32 || target.depth() != 32 || destination.isEmpty() || source.isEmpty())
        return false;
    // Source pixels per destination pixel: 300 pixels shown in 100 give 3.0 and are declined
    // below, since a blend of two neighbours would skip pixels in between. Exactly 2.0 is still
    // accepted.
    const double scaleX = source.width() / destination.width();
    const double scaleY = source.height() / destination.height();
    // Like Qt, sample within the pixels the source rectangle touches.
    const QRect bounds = source.toAlignedRect() & picture.rect();
    if (scaleX > 2.0 || scaleY > 2.0 || bounds.width() < 2 || bounds.height() < 2)
        return false;
    // Only this part is computed and written; the positions still derive from the full
    // destination.
    const QRect out = visible & destination & target.rect();
    if (out.isEmpty())
        return true;

    // QRect's right() and bottom() are the last pixels inside, which is the inclusive upper limit
    // Taps expects.
    const std::vector<Tap> columns = Taps(
        out.width(), out.left(), destination.left(), source.left(), scaleX, bounds.left(), bounds.right());
    const std::vector<Tap> rows
        = Taps(out.height(), out.top(), destination.top(), source.top(), scaleY, bounds.top(), bounds.bottom());
    std::vector<PairWeights> weights(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto w = static_cast<std::int16_t>(columns[i].weight);
        // Both weights come from one number, so they add up to exactly 256 and a plain colour
        // stays unchanged.
        const auto rest = static_cast<std::int16_t>(kOne - columns[i].weight);
        weights[i] = PairWeights{{rest, rest, rest, rest, w, w, w, w}};
    }

    // Rows resampled across once each, two kept: enlarging reuses them for several lines.
    const std::size_t bytes = static_cast<std::size_t>(out.width()) * 4;
    std::vector<uchar> cache(bytes * 2);
    // -1 marks an empty slot; real row numbers start at 0.
    int cached[2] = {-1, -1};
    const bool avx2 = path == StretchPath::Fastest && HasAvx2();
    const auto vertical = avx2 ? VerticalAvx2 : Vertical;
    // Returns row y resampled across, from the cache if present. Otherwise it overwrites a slot,
    // but not the one holding row keep, which the same line needs too. With rows 4 and 5 cached, a
    // line between 5 and 6 finds 5 in slot 1 and puts 6 into slot 0.
    auto rowOf = [&](int y, int keep) -> const uchar* {
        for (int slot = 0; slot < 2; ++slot) {
            if (cached[slot] == y)
                return cache.data() + slot * bytes;
        }
        const int slot = cached[0] == keep ? 1 : 0;
        cached[slot] = y;
        uchar* line = cache.data() + slot * bytes;
        if (avx2)
            HorizontalAvx2(picture.constScanLine(y), columns, weights, line);
        else
            Horizontal(picture.constScanLine(y), columns, weights, line);
        return line;
    };
    for (int i = 0; i < out.height(); ++i) {
        const Tap& row = rows[static_cast<std::size_t>(i)];
        uchar* line = target.scanLine(out.top() + i) + out.left() * 4;
        // Lines that fall on one row ask for that row only, so its neighbour is not resampled for
        // nothing.
        if (row.weight == 0) {
            vertical(rowOf(row.first, -1), nullptr, 0, line, bytes);
        } else if (row.weight == kOne) {
            vertical(nullptr, rowOf(row.first + 1, -1), kOne, line, bytes);
        } else {
            // Each call names the other row as the one to keep; without that, fetching lower could
            // overwrite the line upper points to.
            const uchar* upper = rowOf(row.first, row.first + 1);
            const uchar* lower = rowOf(row.first + 1, row.first);
            vertical(upper, lower, row.weight, line, bytes);
        }
    }
    return true;
}

} // namespace tovi
