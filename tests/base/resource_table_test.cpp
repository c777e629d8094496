#include "base/resource_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace nolu {
namespace {

struct Found {
  std::string what;
};
struct Bytes {
  std::string data;
};

TEST(ResourceTable, records_are_found_by_id_and_type_only) {
  ResourceTable table;
  const ResourceId found = table.add(std::make_shared<Found>(Found{"1.0.5"}));
  const ResourceId bytes = table.add(std::make_shared<Bytes>(Bytes{"MZ"}));
  ASSERT_NE(found, bytes);

  auto got = table.get<Found>(found);
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value()->what, "1.0.5");
  // A record of another type under that id is as good as none.
  EXPECT_EQ(table.get<Bytes>(found).error(), "The resource id " + std::to_string(found) + " is invalid.");
  EXPECT_EQ(table.get<Found>(found ^ 1u).error(),
            "The resource id " + std::to_string(found ^ 1u) + " is invalid.");
}

TEST(ResourceTable, close_drops_the_record_and_refuses_unknown_ids) {
  ResourceTable table;
  auto record = std::make_shared<Found>();
  std::weak_ptr<Found> watch = record;
  const ResourceId rid = table.add(std::move(record));

  EXPECT_TRUE(table.close(rid));
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(table.get<Found>(rid));
  auto again = table.close(rid);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST(ResourceTable, every_id_handed_out_is_a_new_one) {
  ResourceTable table;
  std::set<ResourceId> ids;
  for (int i = 0; i < 5000; ++i) ids.insert(table.add(std::make_shared<Found>()));
  EXPECT_EQ(ids.size(), 5000u);
  EXPECT_EQ(table.size(), 5000u);
}

TEST(DocumentResources, a_new_document_starts_empty_and_drops_the_old_table) {
  DocumentResources documents;
  documents.begin_document("main", 1);
  auto first = documents.table("main", 1);
  ASSERT_TRUE(first);
  auto record = std::make_shared<Found>();
  std::weak_ptr<Found> watch = record;
  const ResourceId rid = first->add(std::move(record));
  first.reset();

  documents.begin_document("main", 2);
  EXPECT_TRUE(watch.expired()) << "the reloaded page's update outlived its document";
  EXPECT_EQ(documents.table("main", 1), nullptr);
  auto second = documents.table("main", 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), 0u);
  EXPECT_FALSE(second->close(rid));
}

TEST(DocumentResources, windows_keep_tables_of_their_own) {
  DocumentResources documents;
  documents.begin_document("main", 1);
  documents.begin_document("panel", 1);
  const ResourceId mains = documents.table("main", 1)->add(std::make_shared<Found>());

  EXPECT_FALSE(documents.table("panel", 1)->close(mains)) << "panel closed main's resource";
  EXPECT_TRUE(documents.table("main", 1)->get<Found>(mains));
  EXPECT_EQ(documents.table("about", 1), nullptr);
}

TEST(DocumentResources, a_closed_window_and_the_clean_up_drop_their_tables) {
  DocumentResources documents;
  documents.begin_document("panel", 3);
  documents.begin_document("main", 1);
  auto panel_record = std::make_shared<Found>();
  auto main_record = std::make_shared<Found>();
  std::weak_ptr<Found> panel_watch = panel_record, main_watch = main_record;
  documents.table("panel", 3)->add(std::move(panel_record));
  documents.table("main", 1)->add(std::move(main_record));

  documents.end_window("panel");
  EXPECT_TRUE(panel_watch.expired());
  EXPECT_EQ(documents.table("panel", 3), nullptr);
  EXPECT_FALSE(main_watch.expired());

  documents.clear();
  EXPECT_TRUE(main_watch.expired());
}

TEST(DocumentResources, a_table_held_by_a_running_call_lives_until_the_call_ends) {
  DocumentResources documents;
  documents.begin_document("main", 1);
  auto held = documents.table("main", 1);
  documents.begin_document("main", 2);
  auto record = std::make_shared<Found>();
  std::weak_ptr<Found> watch = record;
  held->add(std::move(record));
  EXPECT_FALSE(watch.expired());
  held.reset();
  EXPECT_TRUE(watch.expired()) << "a call that outlived its document left a resource behind";
}

}  // namespace
}  // namespace nolu
