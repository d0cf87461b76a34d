#include <gtest/gtest.h>
#include "app/app.h"
TEST(Placeholder, Builds) { SUCCEED(); }
