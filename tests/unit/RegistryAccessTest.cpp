#include <gtest/gtest.h>

#include "platform/RegistryAccess.h"
#include "tests/fakes/FakeSystem.h"

namespace {

using Platform::RegistryAccess;
using Platform::RegistryRoot;
namespace Mask = Platform::RegistryMask;

const std::string Key = "Software\\Orvel";

TEST(RegistryAccess, ReadOnlyTriesTheThreeMasksInTurnInThe32BitView) {
  struct Case {
    std::uint32_t granted;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {Mask::Read, {"open LM 0x20219"}},
      {Mask::ReadControl | Mask::QueryValue | Mask::EnumerateSubKeys, {"open LM 0x20219", "open LM 0x20209"}},
      {Mask::QueryValue, {"open LM 0x20219", "open LM 0x20209", "open LM 0x201"}},
      {0, {"open LM 0x20219", "open LM 0x20209", "open LM 0x201"}},
  };
  for (const Case& c : cases) {
    Fakes::FakeSystem fake;
    fake.Key(RegistryRoot::LocalMachine).granted = c.granted;
    {
      RegistryAccess registry(fake, Mask::AllAccess);
      registry.SetRoot(RegistryRoot::LocalMachine);
      EXPECT_EQ(registry.OpenKeyReadOnly(Key), c.granted != 0);
      EXPECT_EQ(fake.registryCalls, c.calls);
    }
    EXPECT_EQ(fake.openKeyCount, 0) << "the key is closed when the access ends";
  }
}

TEST(RegistryAccess, HoldsOneKeyAtATime) {
  Fakes::FakeSystem fake;
  fake.Key(RegistryRoot::LocalMachine);
  fake.Key(RegistryRoot::CurrentUser);
  RegistryAccess registry(fake, Mask::AllAccess);
  registry.SetRoot(RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.OpenKey(Key, false));
  ASSERT_TRUE(registry.OpenKey(Key, false));
  EXPECT_EQ(fake.openKeyCount, 1);
  registry.SetRoot(RegistryRoot::CurrentUser);
  EXPECT_EQ(fake.openKeyCount, 0) << "changing the root closes the key";
  EXPECT_FALSE(registry.HasOpenKey());
  EXPECT_EQ(fake.badCloses, 0);
}

TEST(RegistryAccess, FullAccessOpensWithoutCreatingUnlessAsked) {
  Fakes::FakeSystem fake;
  RegistryAccess registry(fake, Mask::AllAccess);
  registry.SetRoot(RegistryRoot::CurrentUser);
  EXPECT_FALSE(registry.OpenKey(Key, false));
  EXPECT_FALSE(fake.HasKey(RegistryRoot::CurrentUser));
  EXPECT_TRUE(registry.OpenKey(Key, true));
  EXPECT_TRUE(fake.HasKey(RegistryRoot::CurrentUser));
  EXPECT_TRUE(fake.Key(RegistryRoot::CurrentUser).values.empty());
  EXPECT_EQ(fake.registryCalls.back(), "create CU 0xf023f");
}

TEST(RegistryAccess, AFailedWriteThrowsTheUsersMessage) {
  Fakes::FakeSystem fake;
  fake.Key(RegistryRoot::CurrentUser).failWrites = true;
  RegistryAccess registry(fake, Mask::AllAccess);
  ASSERT_TRUE(registry.OpenKey(Key, false));
  try {
    registry.WriteString("INI-Fil", "C:\\a.ini");
    FAIL() << "no error";
  } catch (const Platform::RegistryError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'INI-Fil'");
  }
  registry.CloseKey();
  EXPECT_THROW(registry.WriteString("INI-Fil", "x"), Platform::RegistryError) << "no key open";
}

}  // namespace
