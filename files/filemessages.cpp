/*
 * Binds the song's message seam, or the member silent seam when it has none.
 */
#include "files/filemessages.h"

#include "song/song.h"

namespace kv {

// m_silent is a member, so the fallback lives exactly as long as this object and must not be used
// after it.
FileMessages::FileMessages(Song& song) : m_messages(song.messages ? song.messages : &m_silent) {}

}  // namespace kv
