#include "engine/core/cassette/mymemorystream.h"

namespace engine {

void TMymemoryStream::Lock() { m_lock.lock(); }

void TMymemoryStream::Unlock() { m_lock.unlock(); }

}
