#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct XXH3_state_s;

namespace tovi {

/// One download's body, kept in memory as it arrives, with a digest and size of what came and
/// a size cap. Decoded from here; written to a file only when a frame is saved.
///
/// Threads: the worker thread's own.
class PictureBody final {
public:
    using Digest = std::array<std::uint8_t, 16>;

    PictureBody();
    ~PictureBody();
    PictureBody(const PictureBody&) = delete;
    PictureBody& operator=(const PictureBody&) = delete;

    /// A new, empty body.
    void Begin();
    /// Takes the next bytes; false once the cap was passed (the body is then incomplete).
    bool Append(const std::uint8_t* data, std::size_t size);
    /// Nothing was refused by the cap.
    bool IsComplete() const { return m_bComplete; }
    std::uint64_t Size() const { return m_size; }
    Digest Result() const;
    std::span<const std::uint8_t> Bytes() const { return m_bytes; }
    /// Hands the bytes on (a picture kept to be shown and saved); size and digest stay.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

    /// The most a single body may hold.
    static constexpr std::uint64_t kMaxSize = 64ull * 1024 * 1024;

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_bComplete = true;
    std::uint64_t m_size = 0;
    // XXH3-128 of the body: fast enough to cost nothing beside the decode. It only decides
    // whether a camera's own picture changed, so it need not stand up to a forging camera.
    struct HashState {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, HashState> m_hash;
};

} // namespace tovi
