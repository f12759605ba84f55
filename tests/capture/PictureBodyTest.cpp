/*
 * Checks that a body gathered in pieces keeps its bytes in order, has the digest of the same bytes
 * hashed at once, starts afresh on Begin and refuses bytes over its cap.
 */
#include "capture/PictureBody.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <xxhash.h>

namespace tovi {
namespace {

std::vector<std::uint8_t> Body(std::size_t size)
{
    std::vector<std::uint8_t> body(size);
    // Adding i / 1024 keeps the pattern from repeating every 256 bytes: byte 1024 is 31744 + 1,
    // stored as 1, where byte 0 is 0.
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<std::uint8_t>(i * 31 + i / 1024);
    return body;
}

PictureBody::Digest DigestOf(const std::vector<std::uint8_t>& bytes)
{
    // The whole body at once, against the digest the body built piece by piece.
    XXH128_canonical_t canonical;
    // The canonical form is big-endian, so the digest bytes do not depend on the host's byte
    // order.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    PictureBody::Digest out{};
    std::copy_n(canonical.digest, out.size(), out.data());
    return out;
}

class PictureBodySizeTest : public ::testing::TestWithParam<std::size_t> { };

TEST_P(PictureBodySizeTest, HoldsEveryPieceInOrderWithItsDigest)
{
    const std::vector<std::uint8_t> body = Body(GetParam());
    PictureBody held;
    const std::vector<std::uint8_t> last = Body(3);
    held.Append(last.data(), last.size()); // the last body's bytes
    // Begin must drop the three earlier bytes from both content and hash, or the size and digest
    // below would differ.
    held.Begin();
    // 65553 bytes go in as 65 full pieces and one of 553; size 0 appends nothing, leaving the
    // digest of empty input.
    for (std::size_t offset = 0; offset < body.size(); offset += 1000)
        EXPECT_TRUE(held.Append(body.data() + offset, std::min<std::size_t>(1000, body.size() - offset)));
    EXPECT_TRUE(held.IsComplete());
    EXPECT_EQ(held.Size(), body.size());
    EXPECT_EQ(held.Result(), DigestOf(body));
    EXPECT_TRUE(std::ranges::equal(held.Bytes(), body));
    EXPECT_EQ(held.Take(), body);
    EXPECT_EQ(held.Result(), DigestOf(body)) << "the digest stays with the body handed on";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureBodySizeTest,
    ::testing::Values(std::size_t{0}, std::size_t{1000}, std::size_t{64 * 1024 + 17}));

TEST(PictureBodyTest, ABodyOverTheCapIsIncomplete)
{
    PictureBody body;
    std::vector<std::uint8_t> piece(1024 * 1024, 7);
    std::uint64_t taken = 0;
    // Only accepted pieces are counted, so the total equals the cap only while that is a multiple
    // of 1 MiB.
    while (body.Append(piece.data(), piece.size()))
        taken += piece.size();
    EXPECT_EQ(taken, PictureBody::kMaxSize);
    EXPECT_FALSE(body.IsComplete());
    EXPECT_FALSE(body.Append(piece.data(), 1)) << "nothing more after the cap";
    body.Begin();
    EXPECT_TRUE(body.IsComplete());
    EXPECT_EQ(body.Size(), 0u);
}

} // namespace
} // namespace tovi
