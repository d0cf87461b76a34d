// The record stream both protected formats are read with: any bytes, read
// as a sequence of byte strings, integers and digests, end in values or an
// error, and the seal check after them never misreads.
//
// The first byte's bits choose what is read at each step (2 bits a step,
// repeated); the rest is the stream.
#include <cstdint>
#include <string>

#include "core/record_stream.h"
#include "core/stream_seal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned plan = data[0];
  auto reader = Core::RecordReader::FromBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  Core::StreamSeal seal;
  reader.SetTap([&seal](std::string_view bytes) { seal.Add(bytes); });
  for (unsigned step = 0; !reader.AtEnd(); ++step) {
    const unsigned kind = (plan >> (2 * (step % 4))) & 3;
    bool ok = kind == 0   ? reader.Bytes().has_value()
              : kind == 1 ? reader.Int().has_value()
              : kind == 2 ? reader.Digest().has_value()
                          : false;
    if (kind == 3) {
      seal.Close();
      (void)seal.Check(reader, "fuzz-seal-key");
      break;
    }
    if (!ok) break;
  }
  return 0;
}
