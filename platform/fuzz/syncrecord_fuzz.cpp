// Fuzzes the external software protocol's record reader: any bytes, cut
// anywhere, give whole records or a broken stream, never a crash or a record
// that is none.
#include <cstdint>
#include <cstdlib>

#include "platform/syncsocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::SyncRecordReader reader;
    size_t p = 0;
    kv::SyncRecord r;
    while (p < size) {
        size_t n = 1 + data[p] % 23;
        n = n < size - p ? n : size - p;
        reader.Append(data + p, n);
        p += n;
        while (reader.Next(&r))
            if ((r.kind != kv::kSyncSend && r.kind != kv::kSyncAnswer) || r.message > kv::kSyncLastMessage)
                abort();
    }
    return 0;
}
