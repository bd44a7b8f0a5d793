#pragma once
// Each test starts from a fresh fake system and the globals as they are
// before the start-up.

#include <gtest/gtest.h>

#include "config/Util.h"
#include "platform/Services.h"
#include "tests/fakes/FakeSystem.h"

class UtilTest : public ::testing::Test {
 protected:
  UtilTest() : scope_(fake.Services()) {
    Util::ReleaseSuiteSettings();
    Reset();
  }
  ~UtilTest() override {
    Util::ReleaseSuiteSettings();
    Reset();
  }

  static void Reset() {
    Util::TestModus = false;
    Util::ForInst = 0;
  }

  Fakes::FakeSystem fake;

 private:
  Platform::ScopedServices scope_;
};
