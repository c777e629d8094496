#include "lib/core/second_instance.h"

#include <gtest/gtest.h>

namespace nolu {
namespace {

TEST(SecondInstance, log_message_names_the_running_pid_and_the_maintenance_state) {
  EXPECT_EQ(second_launch_log_message(4242, false),
            "second launch received pid=4242 maintenance_active=false");
  EXPECT_EQ(second_launch_log_message(7, true), "second launch received pid=7 maintenance_active=true");
  EXPECT_EQ(kSecondLaunchLogTarget, "maintenance");
}

TEST(SecondInstance, brings_up_the_update_window_with_focus_during_maintenance_else_the_pet_without) {
  SecondInstanceWindow maintenance = second_instance_window(true);
  EXPECT_EQ(maintenance.label, "update");
  EXPECT_TRUE(maintenance.focus);
  SecondInstanceWindow normal = second_instance_window(false);
  EXPECT_EQ(normal.label, "main");
  EXPECT_FALSE(normal.focus);
}

}  // namespace
}  // namespace nolu
