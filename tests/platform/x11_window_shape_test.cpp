// Window shapes and the compositor watch on a real X server (the
// test desktop); skipped without one.
#include "platform/x11/x11_window_shape.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "platform/x11/x11_compositor_watch.h"
#include "platform/x11/xcb_reply.h"

namespace nolu::platform {
namespace {

struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};

class X11Shape : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) GTEST_SKIP() << "cannot open DISPLAY";
    root = screen_of(connection, screen)->root;
  }
  void TearDown() override {
    if (connection) xcb_disconnect(connection);
  }

  xcb_window_t open_window() {
    const xcb_window_t w = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, w, root, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(connection);
    return w;
  }

  std::vector<Box> rectangles(xcb_window_t w, xcb_shape_kind_t kind) {
    Freed reply(xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, w, kind), nullptr));
    std::vector<Box> out;
    if (!reply) return out;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
      out.push_back({r[i].x, r[i].y, r[i].width, r[i].height});
    return out;
  }

  xcb_connection_t* connection = nullptr;
  int screen = 0;
  xcb_window_t root = 0;
};

TEST_F(X11Shape, the_input_region_leaves_what_the_window_draws_as_it_was) {
  const std::vector<Box> whole{{0, 0, 300, 200}};
  const std::vector<Box> cut{{20, 30, 40, 50}};
  const std::vector<Box> drawn{{1, 1, 4, 4}};
  struct Case {
    std::optional<std::vector<ShapeRect>> rects;
    std::vector<Box> input;
  };
  const std::vector<Case> cases{
      {std::vector<ShapeRect>{{20, 30, 60, 80}}, cut},
      {std::vector<ShapeRect>{}, {}},
      {std::nullopt, whole},
  };
  const xcb_window_t w = open_window();
  // Each case on a window drawn whole and on one cut to what it draws.
  for (const std::optional<std::vector<ShapeRect>>& bounding :
       {std::optional<std::vector<ShapeRect>>{}, std::optional(std::vector<ShapeRect>{{1, 1, 5, 5}})}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "bounding cut " << bounding.has_value() << " rects "
                                      << (c.rects ? static_cast<int>(c.rects->size()) : -1));
      ASSERT_TRUE(set_x11_bounding_shape(connection, w, bounding));
      ASSERT_TRUE(set_x11_input_region(connection, w, std::vector<ShapeRect>{{2, 2, 3, 3}}));
      ASSERT_TRUE(set_x11_input_region(connection, w, c.rects));
      EXPECT_EQ(rectangles(w, XCB_SHAPE_SK_INPUT), c.input);
      EXPECT_EQ(rectangles(w, XCB_SHAPE_SK_BOUNDING), bounding ? drawn : whole);
    }
  }
  xcb_destroy_window(connection, w);
}

TEST_F(X11Shape, a_bounding_shape_sent_without_waiting_arrives) {
  const xcb_window_t w = open_window();
  send_x11_bounding_shape(connection, w, std::vector<ShapeRect>{{0, 0, 10, 10}, {10, 5, 20, 10}});
  EXPECT_EQ(rectangles(w, XCB_SHAPE_SK_BOUNDING), (std::vector<Box>{{0, 0, 10, 5}, {0, 5, 20, 5}}));
  send_x11_bounding_shape(connection, w, std::vector<ShapeRect>{});
  EXPECT_EQ(rectangles(w, XCB_SHAPE_SK_BOUNDING), std::vector<Box>{});
  send_x11_bounding_shape(connection, w, std::nullopt);
  EXPECT_EQ(rectangles(w, XCB_SHAPE_SK_BOUNDING), (std::vector<Box>{{0, 0, 300, 200}}));
  xcb_destroy_window(connection, w);
}

TEST_F(X11Shape, a_gone_window_is_an_error) {
  const xcb_window_t w = open_window();
  xcb_destroy_window(connection, w);
  EXPECT_FALSE(set_x11_input_region(connection, w, std::vector<ShapeRect>{}));
  EXPECT_FALSE(set_x11_input_region(connection, w, std::nullopt));
  EXPECT_FALSE(set_x11_bounding_shape(connection, w, std::vector<ShapeRect>{}));
}

TEST_F(X11Shape, the_watch_follows_the_owner_of_the_selection) {
  const std::string name = "_NOLU_TEST_CM_S" + std::to_string(::getpid());
  auto opened = X11CompositorWatch::open_selection(connection, screen, name);
  ASSERT_TRUE(opened) << opened.error();
  auto watch = std::move(opened).value();
  EXPECT_FALSE(watch->present());

  // Another client takes the selection and then goes away, as a compositor does.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  const xcb_window_t owner = xcb_generate_id(other);
  xcb_create_window(other, XCB_COPY_FROM_PARENT, owner, screen_of(other, screen)->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(other, owner, watch->selection(), XCB_CURRENT_TIME);
  xcb_flush(other);

  auto wait_for = [&](bool wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (watch->present() != wanted && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
      (void)poll(&fd, 1, 100);
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        watch->handle(event);
        std::free(event);
      }
    }
    return watch->present() == wanted;
  };
  EXPECT_TRUE(wait_for(true));
  xcb_disconnect(other);
  EXPECT_TRUE(wait_for(false));
}

TEST_F(X11Shape, the_screens_compositor_is_read_at_open) {
  auto opened = X11CompositorWatch::open(connection, screen);
  ASSERT_TRUE(opened) << opened.error();
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  Freed atom(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr));
  ASSERT_TRUE(atom);
  Freed owner(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
  ASSERT_TRUE(owner);
  EXPECT_EQ(opened.value()->present(), owner->owner != XCB_NONE);
}

}  // namespace
}  // namespace nolu::platform
