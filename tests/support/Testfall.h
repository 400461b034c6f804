#pragma once

#include "support/SkriptDialoge.h"
#include "support/TestUmgebung.h"

#include <gtest/gtest.h>

namespace kovra::test {

// A test that starts from empty settings and program-wide values, with
// scripted user dialogs.
class Testfall : public testing::Test {
protected:
    void SetUp() override
    {
        FrischerZustand();
        EinstellungenLeeren();
    }
    DialogeImTest d;
};

} // namespace kovra::test
