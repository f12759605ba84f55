/*
 * Each accepted piece enters the running hash and the byte vector together, so digest, size and
 * bytes agree until Take moves the bytes out.
 */
#include "capture/PictureBody.h"

#include <algorithm>

#include <xxhash.h>

namespace tovi {

void PictureBody::HashState::operator()(XXH3_state_s* state) const
{
    XXH3_freeState(state);
}

PictureBody::PictureBody()
{
    Begin();
}

PictureBody::~PictureBody() = default;

void PictureBody::Begin()
{
    m_bytes.clear();
    m_size = 0;
    m_bComplete = true;
    if (!m_hash)
        m_hash.reset(XXH3_createState());
    if (m_hash)
        XXH3_128bits_reset(m_hash.get());
}

bool PictureBody::Append(const std::uint8_t* data, std::size_t size)
{
    if (!m_bComplete)
        return false;
    // m_size never exceeds kMaxSize, so this cannot wrap. With 60 MiB kept, a 5 MiB piece is
    // refused whole, and so is every later one until Begin.
    if (size > kMaxSize - m_size) {
        m_bComplete = false;
        return false;
    }
    if (m_hash)
        XXH3_128bits_update(m_hash.get(), data, size);
    m_size += size;
    m_bytes.insert(m_bytes.end(), data, data + size);
    return true;
}

PictureBody::Digest PictureBody::Result() const
{
    Digest digest{};
    // Without a hash state the digest stays all zeros.
    if (m_hash) {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_hash.get()));
        std::copy_n(canonical.digest, digest.size(), digest.data());
    }
    return digest;
}

} // namespace tovi
