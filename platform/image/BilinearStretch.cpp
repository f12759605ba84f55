#include "platform/image/BilinearStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace tovi {

namespace {

// Weights are in 256ths: a pixel times 256 still fits 16 bits, so one multiply per channel.
constexpr int kOne = 256;

/// The two pixels' weights for each channel, as the multiply wants them.
struct alignas(16) PairWeights {
    std::int16_t lanes[8];
};

struct Tap {
    int first;  // the left (upper) of the two source pixels
    int weight; // of the second one, 0..kOne
};

/// Where the centre of each destination pixel falls in the source, as Qt maps them, kept
/// inside [low, high] (at least two pixels apart) the way a repeated edge pixel would be.
std::vector<Tap> Taps(
    int count, int firstOut, int destinationStart, double sourceStart, double scale, int low, int high)
{
    std::vector<Tap> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double at = sourceStart + (firstOut + i + 0.5 - destinationStart) * scale - 0.5;
        int first = static_cast<int>(std::floor(at));
        int weight = static_cast<int>(std::lround((at - first) * kOne));
        if (first < low) {
            first = low;
            weight = 0;
        } else if (first >= high) {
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
    for (std::size_t i = from; i < taps.size(); ++i) {
        const uchar* a = row + taps[i].first * 4;
        const int w = taps[i].weight;
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = static_cast<uchar>((a[c] * (kOne - w) + a[4 + c] * w + kOne / 2) >> 8);
    }
}

void VerticalTail(
    const uchar* upper, const uchar* lower, int weight, uchar* out, std::size_t from, std::size_t bytes)
{
    for (std::size_t j = from; j < bytes; ++j)
        out[j] = static_cast<uchar>((upper[j] * (kOne - weight) + lower[j] * weight + kOne / 2) >> 8);
}

/// One source row resampled to the destination's columns.
void Horizontal(const uchar* __restrict row, const std::vector<Tap>& taps,
    const std::vector<PairWeights>& weights, uchar* __restrict out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kOne / 2);
    const std::size_t count = taps.size();
    // Local pointers: the byte stores below would otherwise make the compiler reload the
    // vectors' data pointers on every pixel.
    const Tap* __restrict tap = taps.data();
    const PairWeights* __restrict weight = weights.data();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i a = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap[i].first * 4)), zero);
        const __m128i b = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap[i + 1].first * 4)), zero);
        const __m128i wa
            = _mm_mullo_epi16(a, _mm_load_si128(reinterpret_cast<const __m128i*>(weight[i].lanes)));
        const __m128i wb
            = _mm_mullo_epi16(b, _mm_load_si128(reinterpret_cast<const __m128i*>(weight[i + 1].lanes)));
        __m128i sum = _mm_unpacklo_epi64(
            _mm_add_epi16(wa, _mm_srli_si128(wa, 8)), _mm_add_epi16(wb, _mm_srli_si128(wb, 8)));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(sum, sum));
    }
    HorizontalTail(row, taps, i, out);
}

/// Two resampled rows blended into one destination row.
void Vertical(const uchar* upper, const uchar* lower, int weight, uchar* out, std::size_t bytes)
{
    if (weight == 0 || weight == kOne) {
        std::memcpy(out, weight == 0 ? upper : lower, bytes);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kOne / 2);
    const __m128i wUpper = _mm_set1_epi16(static_cast<short>(kOne - weight));
    const __m128i wLower = _mm_set1_epi16(static_cast<short>(weight));
    std::size_t j = 0;
    for (; j + 16 <= bytes; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + j));
        const __m128i low
            = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wUpper),
                                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wLower)),
                                 half),
                8);
        const __m128i high
            = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wUpper),
                                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wLower)),
                                 half),
                8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(low, high));
    }
    VerticalTail(upper, lower, weight, out, j, bytes);
}

#define TOVI_AVX2 __attribute__((target("avx2")))

// With AVX2 the rows across are kept as 16-bit values times 128 (no rounding between the two
// passes), and the pairs are weighed in 128ths by one multiply-add of bytes: a pixel's bytes
// are made signed (minus 128) so that a weight of a whole 128 fits the unsigned operand.
constexpr int kWide = 128;

/// The byte offset of each column's first pixel in a row, and its pair's weights per channel.
struct WideColumns {
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> weights;
};

WideColumns WideWeights(const std::vector<Tap>& taps)
{
    WideColumns columns{std::vector<std::uint32_t>(taps.size()), std::vector<std::uint8_t>(taps.size() * 8)};
    for (std::size_t i = 0; i < taps.size(); ++i) {
        columns.offsets[i] = static_cast<std::uint32_t>(taps[i].first) * 4;
        const auto second = static_cast<std::uint8_t>((taps[i].weight + 1) / 2);
        const auto first = static_cast<std::uint8_t>(kWide - second);
        for (int c = 0; c < 4; ++c) {
            columns.weights[i * 8 + c * 2] = first;
            columns.weights[i * 8 + c * 2 + 1] = second;
        }
    }
    return columns;
}

TOVI_AVX2 inline __m128i TwoPairs(const uchar* row, const std::uint32_t* offsets)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[0]));
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(row + offsets[1])));
}

TOVI_AVX2 void HorizontalAvx2(
    const uchar* __restrict row, const WideColumns& columns, std::int16_t* __restrict out)
{
    // Each pixel pair a b -> a.c0 b.c0 a.c1 b.c1 ..., for the two pairs in each 128-bit lane.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
        5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i toSigned = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i unsign = _mm256_set1_epi16(kWide * 128);
    const std::size_t count = columns.offsets.size();
    const std::uint32_t* __restrict offsets = columns.offsets.data();
    const std::uint8_t* __restrict weights = columns.weights.data();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(TwoPairs(row, offsets + i)), TwoPairs(row, offsets + i + 2), 1);
        bytes = _mm256_xor_si256(_mm256_shuffle_epi8(bytes, interleave), toSigned);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i * 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4),
            _mm256_add_epi16(_mm256_maddubs_epi16(w, bytes), unsign));
    }
    for (; i < count; ++i) {
        const uchar* a = row + offsets[i];
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = static_cast<std::int16_t>(
                a[c] * weights[i * 8 + c * 2] + a[4 + c] * weights[i * 8 + c * 2 + 1]);
    }
}

// Rounds like _mm256_mulhrs_epi16, so the tail matches the vectors.
std::int16_t BlendWideValue(std::int16_t upper, std::int16_t lower, int weight)
{
    const int scaled = ((lower - upper) * (weight << 7) + 0x4000) >> 15;
    return static_cast<std::int16_t>(upper + scaled);
}

// Sixteen values of a line, rounded back to bytes' range.
TOVI_AVX2 inline __m256i BlendWide(const std::int16_t* upper, const std::int16_t* lower, bool one, __m256i w)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
    const __m256i value = one
        ? a
        : _mm256_add_epi16(a,
            _mm256_mulhrs_epi16(
                _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower)), a), w));
    return _mm256_srai_epi16(_mm256_add_epi16(value, _mm256_set1_epi16(kWide / 2)), 7);
}

TOVI_AVX2 void VerticalAvx2(
    const std::int16_t* upper, const std::int16_t* lower, int weight, uchar* out, std::size_t values)
{
    // A line that falls on one row takes it alone (the other pointer may be null).
    const bool one = weight == 0 || weight == kOne;
    if (weight == kOne)
        upper = lower;
    const __m256i w = _mm256_set1_epi16(static_cast<short>(one ? 0 : weight << 7));
    std::size_t j = 0;
    for (; j + 32 <= values; j += 32) {
        // packus works within 128-bit lanes: put the quarters back in order.
        const std::int16_t* nextLower = one ? nullptr : lower + j;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
            _mm256_permute4x64_epi64(_mm256_packus_epi16(BlendWide(upper + j, nextLower, one, w),
                                         BlendWide(upper + j + 16, one ? nullptr : lower + j + 16, one, w)),
                0xD8));
    }
    for (; j < values; ++j) {
        const int value = one ? upper[j] : BlendWideValue(upper[j], lower[j], weight);
        out[j] = static_cast<uchar>(std::clamp((value + kWide / 2) >> 7, 0, 255));
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

std::vector<PairWeights> NarrowWeights(const std::vector<Tap>& taps)
{
    std::vector<PairWeights> weights(taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const auto w = static_cast<std::int16_t>(taps[i].weight);
        const auto rest = static_cast<std::int16_t>(kOne - taps[i].weight);
        weights[i] = PairWeights{{rest, rest, rest, rest, w, w, w, w}};
    }
    return weights;
}

/// Reverses taps along an axis of that many pixels: the same points, counted from the other end.
void Reverse(std::vector<Tap>& taps, int pixels)
{
    for (Tap& tap : taps)
        tap = Tap{pixels - 2 - tap.first, kOne - tap.weight};
}

/// Where the lines go: the target's rows (upright and half turns), or, for a quarter turn, its
/// columns, the lines kept in a strip of kStrip and put in place four by four pixels so that
/// each target row is written a strip's width at a time.
class LineSink {
public:
    static constexpr int kStrip = 16;

    LineSink(QImage& target, const QRect& out, bool columns)
        : m_target(target)
        , m_out(out)
        , m_bColumns(columns)
        , m_length(static_cast<std::size_t>(columns ? out.height() : out.width()))
    {
        if (m_bColumns)
            m_strip.resize(m_length * kStrip);
    }
    std::size_t Length() const { return m_length; }
    int Count() const { return m_bColumns ? m_out.width() : m_out.height(); }
    uchar* Line(int i)
    {
        if (!m_bColumns)
            return m_target.scanLine(m_out.top() + i) + m_out.left() * 4;
        return reinterpret_cast<uchar*>(m_strip.data() + static_cast<std::size_t>(i % kStrip) * m_length);
    }
    void Written(int i)
    {
        if (m_bColumns && (i % kStrip == kStrip - 1 || i == Count() - 1))
            PutStrip(i - i % kStrip, i % kStrip + 1);
    }

private:
    // Row by row of the target, so that each of its rows gets the strip's width in one go and a
    // cache line is written whole before the next row's.
    void PutStrip(int firstColumn, int lines)
    {
        const qsizetype stride = m_target.bytesPerLine();
        uchar* origin = m_target.scanLine(m_out.top()) + (m_out.left() + firstColumn) * 4;
        const std::uint32_t* strip = m_strip.data();
        const std::size_t n = m_length;
        std::size_t j = 0;
        for (; j + 4 <= n; j += 4) {
            uchar* at = origin + static_cast<qsizetype>(j) * stride;
            int l = 0;
            for (; l + 4 <= lines; l += 4) {
                const std::uint32_t* a = strip + static_cast<std::size_t>(l) * n + j;
                const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
                const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
                const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * n));
                const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3 * n));
                const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
                const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
                const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
                const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + l * 4), _mm_unpacklo_epi64(t0, t1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + stride + l * 4), _mm_unpackhi_epi64(t0, t1));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(at + 2 * stride + l * 4), _mm_unpacklo_epi64(t2, t3));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(at + 3 * stride + l * 4), _mm_unpackhi_epi64(t2, t3));
            }
            for (; l < lines; ++l) {
                for (std::size_t k = 0; k < 4; ++k)
                    std::memcpy(at + static_cast<qsizetype>(k) * stride + l * 4,
                        strip + static_cast<std::size_t>(l) * n + j + k, 4);
            }
        }
        for (; j < n; ++j) {
            for (int l = 0; l < lines; ++l)
                std::memcpy(origin + static_cast<qsizetype>(j) * stride + l * 4,
                    strip + static_cast<std::size_t>(l) * n + j, 4);
        }
    }

    QImage& m_target;
    const QRect m_out;
    const bool m_bColumns;
    const std::size_t m_length;
    std::vector<std::uint32_t> m_strip;
};

/// Each source row is resampled across once and kept while the lines below need it (two
/// kept: enlarging reuses them for several lines), then each line is blended from two.
template <typename Sample, typename Weights, typename Across, typename Down>
void Run(const QImage& picture, LineSink& sink, const std::vector<Tap>& rows, const Weights& weights,
    Across across, Down down)
{
    const std::size_t values = sink.Length() * 4;
    std::vector<Sample> cache(values * 2);
    int cached[2] = {-1, -1};
    auto rowOf = [&](int y, int keep) -> const Sample* {
        for (int slot = 0; slot < 2; ++slot) {
            if (cached[slot] == y)
                return cache.data() + slot * values;
        }
        const int slot = cached[0] == keep ? 1 : 0;
        cached[slot] = y;
        Sample* line = cache.data() + slot * values;
        across(picture.constScanLine(y), weights, line);
        return line;
    };
    for (int i = 0; i < sink.Count(); ++i) {
        const Tap& row = rows[static_cast<std::size_t>(i)];
        uchar* line = sink.Line(i);
        if (row.weight == 0) {
            down(rowOf(row.first, -1), nullptr, 0, line, values);
        } else if (row.weight == kOne) {
            down(nullptr, rowOf(row.first + 1, -1), kOne, line, values);
        } else {
            const Sample* upper = rowOf(row.first, row.first + 1);
            const Sample* lower = rowOf(row.first + 1, row.first);
            down(upper, lower, row.weight, line, values);
        }
        sink.Written(i);
    }
}

/// Which way the drawn picture's axes run in the camera's: across the drawn picture goes
/// along the camera's rows unless a quarter turn swaps them, and each may run backwards.
struct TurnAxes {
    bool swapped = false;
    bool acrossReversed = false; // the drawn picture's left to right
    bool downReversed = false;   // its top to bottom
};

TurnAxes AxesOf(PictureTurn turn)
{
    switch (turn.degrees) {
    case 90:
        return {true, !turn.mirror, false};
    case 180:
        return {false, !turn.mirror, true};
    case 270:
        return {true, turn.mirror, true};
    default:
        return {false, turn.mirror, false};
    }
}

} // namespace

bool StretchBilinear(const QImage& picture, const QRectF& source, QImage& target, const QRect& destination,
    const QRect& visible, StretchPath path, PictureTurn turn)
{
    if (picture.depth() != 32 || target.depth() != 32 || destination.isEmpty() || source.isEmpty())
        return false;
    const double scaleX = source.width() / destination.width();
    const double scaleY = source.height() / destination.height();
    // Like Qt, sample within the pixels the source rectangle touches.
    const QSize turned = TurnedSize(picture.size(), turn);
    const QRect bounds = source.toAlignedRect() & QRect(QPoint(0, 0), turned);
    if (scaleX > 2.0 || scaleY > 2.0 || bounds.width() < 2 || bounds.height() < 2)
        return false;
    const QRect out = visible & destination & target.rect();
    if (out.isEmpty())
        return true;

    // The taps in the drawn picture's pixels, then along the camera's axes they fall on.
    std::vector<Tap> across = Taps(
        out.width(), out.left(), destination.left(), source.left(), scaleX, bounds.left(), bounds.right());
    std::vector<Tap> down = Taps(
        out.height(), out.top(), destination.top(), source.top(), scaleY, bounds.top(), bounds.bottom());
    const TurnAxes axes = AxesOf(turn);
    if (axes.acrossReversed)
        Reverse(across, turned.width());
    if (axes.downReversed)
        Reverse(down, turned.height());
    // The camera's columns come from the drawn rows' direction after a quarter turn; the lines
    // the stretch makes are then the target's columns.
    const std::vector<Tap>& columns = axes.swapped ? down : across;
    const std::vector<Tap>& rows = axes.swapped ? across : down;
    LineSink sink(target, out, axes.swapped);
    if (path == StretchPath::Fastest && HasAvx2()) {
        Run<std::int16_t>(
            picture, sink, rows, WideWeights(columns),
            [](const uchar* row, const WideColumns& wide, std::int16_t* line) {
                HorizontalAvx2(row, wide, line);
            },
            VerticalAvx2);
    } else {
        Run<uchar>(
            picture, sink, rows, NarrowWeights(columns),
            [&columns](const uchar* row, const std::vector<PairWeights>& w, uchar* line) {
                Horizontal(row, columns, w, line);
            },
            Vertical);
    }
    return true;
}

} // namespace tovi
