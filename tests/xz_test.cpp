// .xz compression of database images.
#include "lib/xz.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XzTest, DecompressionRefusesDamagedStreams) {
  const std::string data(5000, 'x');
  const std::string xz = Lib::XzCompress(data).value();
  EXPECT_EQ(Lib::XzDecompress(xz, data.size()).value(), data);
  EXPECT_EQ(Lib::XzDecompress(Lib::XzCompress("").value(), 0).value(), "");
  EXPECT_FALSE(Lib::XzDecompress(xz.substr(0, xz.size() - 1), 1 << 20));
  EXPECT_FALSE(Lib::XzDecompress(xz + "junk", 1 << 20));
  EXPECT_FALSE(Lib::XzDecompress("not xz", 1 << 20));
  EXPECT_FALSE(Lib::XzDecompress(xz, data.size() - 1));
}

}  // namespace
