// Runs of vantorel-sim over the kit's data, in the test's own folder.
#pragma once

#include <string>
#include <vector>

#include "sim.h"
#include "support/kit_data.h"
#include "support/test_env.h"

class SimRunTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (!testenv::linkKitData()) GTEST_SKIP() << "this build made no kit data";
  }
  // The simulator with these arguments; the test's backend is installed again afterwards.
  sim::Outcome run(const std::vector<std::string>& args) {
    sim::Options o;
    std::string error;
    EXPECT_TRUE(sim::ParseArguments(args, o, error)) << error;
    sim::Outcome outcome;
    EXPECT_TRUE(sim::Run(o, outcome, error)) << error;
    platform::installBackend(&backend);
    return outcome;
  }
};
