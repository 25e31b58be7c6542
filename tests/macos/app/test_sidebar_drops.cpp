// Drag and drop in the sidebar: the drop rule as a table, and drops of real drag data through the
// outline (rows dragged inside the sidebar, files and folders from other programs): what moves,
// where it lands, what is refused, what the user is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/helpers/SidebarHelper.h"
#include "platform/appkit/DragAndDrop.h"
#include "platform/foundation/Workspace.h"
#include "tests/macos/app/SidebarTest.h"

namespace sidebar_test {
namespace {

using radodora::testing::AlertRecorder;
using SidebarHelper::DroppedSources;
namespace fs = std::filesystem;
namespace t = radodora::testing;

// Checks the sidebar's drop handling at two levels. TheDropRule calls
// SidebarHelper::determine_drag_operation directly with sources, a target, an index and a mask,
// while the other tests build drag data and send it through the outline. There, row_drag,
// private_drag or file_drag makes the payload, point turns a target into coordinates, and
// validate, drop or drop_from_outside delivers it. Nodes made in the model need
// reload_sidebar_data before the outline is asked about them. The counter busts_ ties the drops
// together: where a test checks it, it has risen by one for each drop carried out, however many
// files that drop held.
constexpr uint64_t kNone = ak::kDragOperationNone;
constexpr uint64_t kCopy = ak::kDragOperationCopy;
constexpr uint64_t kLink = ak::kDragOperationLink;
constexpr uint64_t kGeneric = ak::kDragOperationGeneric;
constexpr uint64_t kMove = ak::kDragOperationMove;
// Offering three operations at once shows which one the rule picks. With this mask a note going
// into another folder of its source gives Move, and one going into another source gives Copy.
constexpr uint64_t kInside = kMove | kLink | kCopy;  // a plain drag inside the application

// Adds drag payloads, ways to deliver them and the notification counter to the common sidebar
// fixture. The payload helpers hand ownership to the caller, and DraggingInfo gets only a pointer,
// so the data has to outlive the call it is used in.
class SidebarDrops : public SidebarTest {
 protected:
  void SetUp() override {
    SidebarTest::SetUp();
    // Registered after the base set-up, so notifications posted during that set-up are not counted
    // and a test starts from zero.
    bust_cache_ = App::notification_center().observe("RefreshCurrentHTMLViewBustCache",
                                                     [this](const pf::Notification&) { ++busts_; });
  }
  void TearDown() override {
    // The callback writes to this fixture, so it is taken off the notification center before the
    // base class tears down and the fixture goes away.
    App::notification_center().unobserve(bust_cache_);
    SidebarTest::TearDown();
  }

  // What a drag of the node's row writes, as the drag carries it.
  std::unique_ptr<QMimeData> row_drag(const NodePtr& node) {
    auto data = std::make_unique<QMimeData>();
    // A node inside a closed folder has no row, so its parents are opened first. If the outline
    // writes nothing for the row, the returned data is simply empty.
    auto written = outline().pasteboard_item_for_row(outline().row_for_item_expand_parents(node));
    if (written)
      for (const auto& [type, text] : written->strings())
        data->setData(QString::fromStdString(type), QByteArray::fromStdString(text));
    return data;
  }
  // Puts arbitrary text under the sidebar's private type, so a test can forge payloads that
  // row_drag would never write.
  static std::unique_ptr<QMimeData> private_drag(const std::string& text) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromStdString(SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE()),
                  QByteArray::fromStdString(text));
    return data;
  }
  // Files as another program drags them.
  static std::unique_ptr<QMimeData> file_drag(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    std::string list;
    // In the text/uri-list format every entry ends with CR LF, the last one included.
    for (const auto& p : paths)
      list += pf::Workspace::file_uri(p) + "\r\n";
    data->setData("text/uri-list", QByteArray::fromStdString(list));
    return data;
  }

  // Turns a target into outline coordinates. A null item stands for the top level; index -1 means
  // onto the item's row, and 0 or more is the gap before that child. The item is expanded first,
  // because a closed folder shows no gaps between its children. The point is then mapped back to a
  // proposal, so a wrong coordinate fails here and not as a puzzling result in the calling test.
  ak::Point point(const NodePtr& item, int64_t index) {
    if (item) {
      outline().row_for_item_expand_parents(item);
      outline().expand_item(item);
    }
    auto p = outline().point_for_drop_proposal({item, index});
    EXPECT_TRUE(p) << "no place for the proposal";
    // EXPECT does not leave the function, so an empty optional has to be replaced by some point;
    // reading it directly would be undefined.
    const ak::Point at = p.value_or(ak::Point{0, 0});
    EXPECT_EQ(outline().drop_proposal_at(at), (OutlineView::DropProposal{item, index}));
    return at;
  }
  // Only hovers: it returns the operation the outline would carry out, moves nothing, and leaves
  // the outline's highlight set when the drop is allowed. The defaults describe a drag from the
  // sidebar itself; outside files need kCopy and local set to false.
  uint64_t validate(const QMimeData& data, const NodePtr& item, int64_t index,
                    uint64_t mask = kInside, bool local = true) {
    return outline().dragging_updated(ak::DraggingInfo(&data, mask, local), point(item, index));
  }
  // Performs the drop without hovering first, so a refusal seen here comes from the drop itself
  // and does not lean on an earlier validate.
  bool drop(const QMimeData& data, const NodePtr& item, int64_t index, uint64_t mask = kInside,
            bool local = true) {
    return outline().perform_drag_operation(ak::DraggingInfo(&data, mask, local),
                                            point(item, index));
  }
  // A drop from another program through the outline's widget, as the toolkit delivers it; true
  // once it was accepted and carried out.
  bool drop_from_outside(const QMimeData& data, const NodePtr& item, int64_t index) {
    // Worked out before any event is sent, because finding the point may expand the folder and
    // shift rows. The same position then serves the enter, move and drop events.
    const ak::Point at = point(item, index);
    const QPoint pos(static_cast<int>(at.x), static_cast<int>(at.y));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline().widget(), &enter);
    // A widget that refuses the enter event would get no move or drop from the toolkit, so the
    // sequence stops here as well.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(pos, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline().widget(), &move);
    // Another program's drop is a copy for it, whatever it offered.
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(pos), offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Read before the drop is sent. Read afterwards, it could already include this drop's
    // notification, and the wait below would run into its time limit.
    const int busts = busts_;
    QApplication::sendEvent(outline().widget(), &drop);
    // The answer has to be Copy even though Move was offered as well: a program that is told its
    // files were moved may delete the originals.
    if (!drop.isAccepted() || drop.dropAction() != Qt::CopyAction) return false;
    // Carried out once the dragging program has its answer.
    return t::run_until([&] { return busts_ > busts; }, 10);
  }

  // Lists file names in model order, which can hold children that the outline does not show.
  static std::vector<std::string> names(const std::shared_ptr<NoteCollection>& c) {
    std::vector<std::string> out;
    for (const auto& n : c->children())
      out.push_back(n->filename());
    return out;
  }

  // Notifications seen since set-up. It is never reset, so a test with several drops compares it
  // with the running total.
  int busts_ = 0;
  Kamuvet::NotificationCenter::Token bust_cache_;
};

// ---- The rule ---------------------------------------------------------------------------------

TEST_F(SidebarDrops, TheDropRule) {
  auto local = local_root();
  auto a = folder(local, "A");
  auto sub = folder(a, "Sub");
  auto a1 = note(a, "a1");
  note(a, "a2");
  auto b = folder(local, "B");
  // This note is what makes a1 onto B a refusal. The same drag into C, where no such name exists,
  // is a Move.
  note(b, "A1");  // the same file name as a1, in other letter case
  auto c = folder(local, "C");
  auto other = add_source("Other");
  auto elsewhere = folder(other->root_collection(), "Elsewhere");
  auto documentation = std::dynamic_pointer_cast<NoteCollection>(special("documentation"));
  auto open_files = std::dynamic_pointer_cast<NoteCollection>(special("open_files"));
  ASSERT_TRUE(documentation && open_files);
  ASSERT_TRUE(documentation->is_container_readonly());
  // Uses a child of the documentation when there is one, so the read-only cases also cover a node
  // below the read-only root; otherwise the root itself serves.
  auto doc_folder = documentation->children().empty() ? NodePtr(documentation)
                                                      : NodePtr(documentation->children().front());

  const std::string outside = t::fixture_folder("Downloads");
  t::write_file(outside + "/file.md", "x");
  t::write_file(outside + "/second.txt", "y");
  fs::create_directories(outside + "/Folder");
  fs::create_directories(outside + "/Folder 2");
  // Its name ends in .md like a note's, so only a look at the file type, not at the extension, can
  // refuse it.
  ASSERT_EQ(::mkfifo((outside + "/x.md").c_str(), 0644), 0);
  auto opened = data_source().create_open_file(pf::Url::file_url(outside + "/file.md"));
  ASSERT_TRUE(opened);

  const auto node = [](NodePtr n) { return DroppedSources::of_node(std::move(n)); };
  // Names are relative to the outside folder. An empty list still counts as a drag of paths,
  // unlike DroppedSources::none(), and the table expects Generic for it between top-level rows but
  // None on a folder.
  const auto paths = [&](std::vector<std::string> names) {
    std::vector<std::string> out;
    for (auto& n : names)
      out.push_back(outside + "/" + n);
    return DroppedSources::of_paths(out);
  };
  const NodePtr none;
  const NodePtr root_node = other->root_collection();
  // One row of the table: what is dragged, the target item and index as in point, the operations
  // on offer, and the single operation expected back.
  struct Case {
    const char* label;
    DroppedSources sources;
    NodePtr item;
    int64_t index;
    uint64_t mask;
    uint64_t expected;
  };
  // Many rows differ from a neighbour in one column, which shows what decides. For a1 into C, a
  // mask of kLink gives Link, kCopy gives Copy and kInside gives Move, while kLink with kCopy but
  // no Move gives None. With kInside, changing only the target from C to a folder of the other
  // source turns Move into Copy.
  const std::vector<Case> cases = {
      {"onto the outline as a whole", node(a1), none, -1, kInside, kNone},
      {"outside folders onto the outline as a whole", paths({"Folder"}), none, -1, kCopy, kNone},
      {"nothing usable", DroppedSources::none(), b, -1, kInside, kNone},
      {"a node onto its own row", node(a), a, -1, kInside, kNone},
      // Aliases.
      {"link: a note into a folder", node(a1), c, 0, kLink, kLink},
      {"link: a folder", node(sub), c, 0, kLink, kNone},
      {"link: onto a note", node(a1), b->children().front(), -1, kLink, kNone},
      {"link: at the top level", node(a1), none, 0, kLink, kNone},
      {"link: a source", node(root_node), c, 0, kLink, kNone},
      {"link: an open file", node(opened), c, 0, kLink, kNone},
      // Files and folders from other programs.
      {"folders between top-level rows", paths({"Folder", "Folder 2"}), none, 1, kCopy, kGeneric},
      {"an empty list between top-level rows", paths({}), none, 1, kCopy, kGeneric},
      {"an empty list onto a folder", paths({}), c, -1, kCopy, kNone},
      {"a folder onto a folder", paths({"Folder"}), c, -1, kCopy, kNone},
      {"files onto a folder", paths({"file.md", "second.txt"}), c, -1, kCopy, kCopy},
      {"files into a folder's gap", paths({"file.md"}), c, 0, kCopy | kMove, kCopy},
      {"files onto the open-files folder", paths({"file.md"}), open_files, -1, kCopy, kNone},
      {"files at the top level", paths({"file.md"}), none, 0, kCopy, kNone},
      {"files onto a note", paths({"file.md"}), a1, -1, kCopy, kNone},
      {"files and folders together", paths({"file.md", "Folder"}), c, -1, kCopy, kNone},
      {"a fifo named x.md (not a regular file)", paths({"x.md"}), c, -1, kCopy, kNone},
      {"files without Copy in the mask", paths({"file.md"}), c, -1, kMove, kNone},
      // Copies.
      {"copy: a note into a folder", node(a1), c, -1, kCopy, kCopy},
      {"copy: a folder into a folder", node(sub), c, 0, kCopy, kCopy},
      {"copy: onto a note", node(a1), b->children().front(), -1, kCopy, kNone},
      {"copy: a source", node(root_node), c, -1, kCopy, kNone},
      {"copy: an open file", node(opened), c, -1, kCopy, kNone},
      {"move into another source is a copy", node(a1), elsewhere, 0, kInside, kCopy},
      {"move of a folder into another source is a copy", node(sub), elsewhere, -1, kMove, kCopy},
      // Moves.
      {"a source between top-level rows", node(root_node), none, 0, kInside, kMove},
      {"a source onto a folder", node(root_node), c, -1, kInside, kNone},
      {"an open file within its folder", node(opened), open_files, 0, kInside, kMove},
      {"an open file elsewhere", node(opened), c, -1, kInside, kNone},
      {"a note into a folder", node(a1), c, 0, kInside, kMove},
      {"a note into a folder holding its name", node(a1), b, -1, kInside, kNone},
      {"a note reordered in its own folder", node(a1), a, 2, kInside, kMove},
      {"a note at the top level", node(a1), none, 0, kInside, kNone},
      {"Link and Copy without Move", node(a1), c, 0, kLink | kCopy, kNone},
      // Mended: a folder never goes into itself; a read-only place takes nothing.
      {"a folder onto its own subfolder (Move)", node(a), sub, -1, kInside, kNone},
      {"a folder into its own subfolder's gap (Move)", node(a), sub, 0, kMove, kNone},
      {"a folder onto its own subfolder (Copy)", node(a), sub, -1, kCopy, kNone},
      {"a subfolder onto its own folder's sibling (still fine)", node(sub), c, -1, kInside, kMove},
      {"read-only target (Move)", node(a1), doc_folder, -1, kInside, kNone},
      {"read-only target (Link)", node(a1), doc_folder, -1, kLink, kNone},
      {"read-only target (Copy)", node(a1), doc_folder, -1, kCopy, kNone},
      {"read-only target (outside files)", paths({"file.md"}), doc_folder, -1, kCopy, kNone},
      {"read-only target (from another source)", node(elsewhere), doc_folder, -1, kInside, kNone},
  };
  // The rule is only asked and nothing is moved, so the cases share one tree and their order does
  // not matter. The label tells which row failed, and EXPECT lets the rest run.
  for (const auto& c : cases)
    EXPECT_EQ(SidebarHelper::determine_drag_operation(c.sources, c.item, c.index, c.mask),
              c.expected)
        << c.label;
}

// ---- Rows dragged inside the sidebar ------------------------------------------------------------

TEST_F(SidebarDrops, ARowDragCarriesItsNodeThroughAReload) {
  // The payload is written first and the rows are changed afterwards, so the drop succeeds only if
  // the payload identifies the node and not its position.
  auto source = add_source("Rows");
  auto root = source->root_collection();
  auto a = folder(root, "A");
  auto b = folder(root, "B");
  auto moved = note(a, "moved");
  sidebar().reload_sidebar_data();
  auto data = row_drag(moved);
  // Only the private type: other programs get nothing they could act on.
  ASSERT_EQ(
      data->formats(),
      QStringList{QString::fromStdString(SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE())});
  // Rows shift before the drop: new rows above the dragged one, the outline reloaded.
  note(a, "above 1");
  auto above = note(a, "above 2");
  // Both calls take the last child to the front. From moved, above 1, above 2 the first gives
  // above 2, moved, above 1, and the second gives above 1, above 2, moved. The dragged note is now
  // two rows lower, and a remembered row number would hit "above 1".
  ASSERT_TRUE(NoteCollection::move_item_at_index(2, a, 0, a));
  ASSERT_TRUE(NoteCollection::move_item_at_index(2, a, 0, a));
  sidebar().reload_sidebar_data();
  EXPECT_EQ(validate(*data, b, -1), kMove);
  EXPECT_TRUE(drop(*data, b, -1));
  // The parent, the remaining siblings and the file on disk are checked separately, since a move
  // has to change the model and the folder together.
  EXPECT_EQ(moved->note_collection(), b);
  EXPECT_EQ(names(a), (std::vector<std::string>{"above 1.md", "above 2.md"}));
  EXPECT_TRUE(fs::exists(*b->absolute_path() + "/moved.md"));
  EXPECT_EQ(above->note_collection(), a);
  EXPECT_EQ(busts_, 1);
}

TEST_F(SidebarDrops, JunkForeignTokensAndDeletedNodesDropNothing) {
  auto source = add_source("Junk");
  auto root = source->root_collection();
  auto a = folder(root, "A");
  auto b = folder(root, "B");
  auto n = note(a, "n");
  auto gone = note(a, "gone");
  // Read while the node still exists; after destroy only this text is left to build a payload for
  // a deleted node.
  const std::string gone_identity = gone->object_id_string();
  gone->destroy();
  Database::save_now();
  sidebar().reload_sidebar_data();
  const std::string token = SidebarController::drag_token();
  // Opens the folder so that row(n) is the number of a row on show. The first case then refuses a
  // number that would point at a real note.
  outline().row_for_item_expand_parents(n);
  struct Case {
    const char* label;
    std::string text;
  };
  // A usable payload is the current drag token, a line break and the identity of an existing node.
  // The cases spoil one part at a time: no structure at all, a wrong token of the right length, an
  // empty token, or a good token with an identity that finds nothing.
  const std::vector<Case> cases = {
      {"a row number", std::to_string(row(n))},
      {"junk", "junk"},
      {"empty", ""},
      {"a foreign token", std::string(token.size(), '0') + "\n" + n->object_id_string()},
      {"no token", "\n" + n->object_id_string()},
      {"a deleted node", token + "\n" + gone_identity},
      {"an identity of nothing", token + "\nx-coredata://nothing/Note/p99999"},
  };
  for (const auto& c : cases) {
    auto data = private_drag(c.text);
    // Hover and drop are checked apart, because the drop has to refuse the payload by itself. A
    // refused hover must not leave a highlight either.
    EXPECT_EQ(validate(*data, b, -1), kNone) << c.label;
    EXPECT_FALSE(outline().drop_highlight()) << c.label;
    EXPECT_FALSE(drop(*data, b, -1)) << c.label;
  }
  EXPECT_EQ(names(a), (std::vector<std::string>{"n.md"}));
  EXPECT_TRUE(names(b).empty());
  EXPECT_EQ(busts_, 0);
  // The real thing still works.
  auto data = row_drag(n);
  // Same target and same outline as the refused cases, so those were refused for their payload and
  // not because B takes no drops.
  EXPECT_EQ(validate(*data, b, -1), kMove);
  ASSERT_TRUE(outline().drop_highlight());
  EXPECT_EQ(*outline().drop_highlight(), (OutlineView::DropProposal{b, -1}));
  EXPECT_TRUE(drop(*data, b, -1));
  EXPECT_FALSE(outline().drop_highlight());
  EXPECT_EQ(n->note_collection(), b);
}

// Indexes count the gaps as they are before the dragged note is taken out, so a move down within
// one folder ends one place lower than the index says.
TEST_F(SidebarDrops, NotesLandInTheGapTheyWereDroppedIn) {
  auto source = add_source("Gaps");
  auto root = source->root_collection();
  auto f = folder(root, "F");
  for (const char* name : {"n1", "n2", "n3", "n4"})
    note(f, name);
  auto target = folder(root, "T");
  note(target, "t1");
  note(target, "t2");
  sidebar().reload_sidebar_data();

  // From the first place into the gap between the third and fourth: it ends third.
  auto first = f->children().front();
  // In n1, n2, n3, n4 the gap 3 lies between n3 and n4. Taking n1 out shifts the others up by one,
  // so it arrives at index 2, between n3 and n4 as the user saw it.
  EXPECT_TRUE(drop(*row_drag(first), f, 3));
  EXPECT_EQ(names(f), (std::vector<std::string>{"n2.md", "n3.md", "n1.md", "n4.md"}));
  // Onto a folder's row: first in that folder.
  EXPECT_TRUE(drop(*row_drag(first), target, -1));
  EXPECT_EQ(names(target), (std::vector<std::string>{"n1.md", "t1.md", "t2.md"}));
  // Down within its folder, to the end.
  auto t1 = target->children()[1];
  // The folder holds n1, t1, t2, so child 1 is t1 and gap 3 is the end. With t1 taken out, the end
  // is index 2.
  EXPECT_TRUE(drop(*row_drag(t1), target, 3));
  EXPECT_EQ(names(target), (std::vector<std::string>{"n1.md", "t2.md", "t1.md"}));
  EXPECT_EQ(busts_, 3);
}

TEST_F(SidebarDrops, MovesCountInTheShownListsWhenAnOpenFilesFolderIsHidden) {
  auto source = add_source("Hidden");
  auto root = source->root_collection();
  auto f = folder(root, "F");
  // An empty open-files folder outside the local source's root is not shown.
  NoteCollection::create_item(pf::Dictionary{
      {"name", "Open Files"}, {"parent", pf::Value(f)}, {"special_type", "open_files"}});
  auto n1 = note(f, "n1");
  auto n2 = note(f, "n2");
  sidebar().reload_sidebar_data();
  outline().expand_item(f);
  // Makes sure the shown list really is shorter than the model's, which also holds "Open Files" in
  // front. Without that difference the drops below would prove nothing.
  ASSERT_EQ(data_source().children_for_item(f), (std::vector<NodePtr>{n1, n2}));

  // n1 (shown first, second in the model) to the shown end.
  EXPECT_TRUE(drop(*row_drag(n1), f, 2));
  EXPECT_EQ(data_source().children_for_item(f), (std::vector<NodePtr>{n2, n1}));
  EXPECT_EQ(names(f), (std::vector<std::string>{"Open Files", "n2.md", "n1.md"}));
  // And back to the shown top.
  EXPECT_TRUE(drop(*row_drag(n1), f, 0));
  EXPECT_EQ(data_source().children_for_item(f), (std::vector<NodePtr>{n1, n2}));
}

// ---- Files and folders from other programs ------------------------------------------------------

TEST_F(SidebarDrops, OutsideFilesDroppedTogetherLandInOrder) {
  auto source = add_source("Imports");
  auto root = source->root_collection();
  auto x = folder(root, "X");
  note(x, "x0");
  note(x, "x1");
  const std::string outside = t::fixture_folder("Downloads");
  for (const char* name : {"one.md", "two.md", "three.md"})
    t::write_file(outside + "/" + name, std::string("text of ") + name);
  t::write_file(outside + "/.hidden.md", "hidden");
  t::write_file(outside + "/skipped.rtf", "rtf");
  sidebar().reload_sidebar_data();

  // The hidden file and the .rtf stand between files that are taken, so leaving them out must
  // neither open a gap nor change the order. From gap 1 the three notes take places 1, 2 and 3,
  // and x1 moves from 1 to 4. The empty alert list below shows that the two are passed over
  // silently.
  auto data = file_drag({outside + "/one.md", outside + "/.hidden.md", outside + "/two.md",
                         outside + "/skipped.rtf", outside + "/three.md"});
  EXPECT_TRUE(drop_from_outside(*data, x, 1));
  EXPECT_EQ(names(x), (std::vector<std::string>{"x0.md", "one.md", "two.md", "three.md", "x1.md"}));
  EXPECT_EQ(t::read_file(*x->absolute_path() + "/two.md"), "text of two.md");
  EXPECT_TRUE(fs::exists(outside + "/one.md")) << "the files stay where they were";
  EXPECT_TRUE(AlertRecorder::alerts().empty());
  EXPECT_EQ(busts_, 1);
}

TEST_F(SidebarDrops, OutsideFilesArriveWholeOrNotAtAllAndTheUserIsTold) {
  auto source = add_source("Whole");
  auto root = source->root_collection();
  auto x = folder(root, "X");
  const std::string outside = t::fixture_folder("Downloads");
  // The byte E9 opens a three-byte sequence in UTF-8, and the space after it cannot continue one.
  // Reading the file as text and writing it again could change it, so the copy is compared with
  // these exact bytes.
  const std::string latin1 = "caf\xE9 cr\xE8me\n";  // not UTF-8
  t::write_file(outside + "/latin.md", latin1);
  t::write_file(outside + "/fine.md", "fine");
  ASSERT_TRUE(t::make_unreadable_file(outside + "/locked.md"));
  ASSERT_EQ(::mkfifo((outside + "/x.md").c_str(), 0644), 0);
  sidebar().reload_sidebar_data();
  AlertRecorder::clear();

  // A fifo is never opened (an open would wait for a writer): the drop is refused at once.
  auto fifo = file_drag({outside + "/x.md"});
  // Refused while hovering and again at the drop, so a fifo does not get as far as an import.
  EXPECT_EQ(validate(*fifo, x, -1, kCopy, false), kNone);
  EXPECT_FALSE(drop(*fifo, x, -1, kCopy, false));

  // The unreadable file is in the middle, which shows that a failure neither stops the files after
  // it nor undoes those before it. The drop as a whole still counts as carried out.
  auto data = file_drag({outside + "/latin.md", outside + "/locked.md", outside + "/fine.md"});
  EXPECT_TRUE(drop(*data, x, -1, kCopy, false));
  EXPECT_EQ(names(x), (std::vector<std::string>{"latin.md", "fine.md"}));
  EXPECT_EQ(t::read_file(*x->absolute_path() + "/latin.md"), latin1) << "byte for byte";
  EXPECT_FALSE(fs::exists(*x->absolute_path() + "/locked.md"));
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  const auto alert = AlertRecorder::alerts().front();
  EXPECT_EQ(alert.message, "A file could not be imported");
  EXPECT_NE(alert.informative.find("locked.md"), std::string::npos) << alert.informative;
  EXPECT_EQ(alert.informative.find("fine.md"), std::string::npos) << alert.informative;
  // A failed import must leave no note in the database, just as it leaves no file in the folder.
  EXPECT_EQ(Note::where(pf::Dictionary{{"name", "locked"}}).count(), 0);
  EXPECT_EQ(busts_, 1);
}

TEST_F(SidebarDrops, FoldersBetweenTopLevelRowsBecomeSourcesInOrder) {
  const std::string first = t::fixture_folder("First");
  const std::string second = t::fixture_folder("Second");
  t::write_file(first + "/a.md", "a");
  // The application already has sources of its own, so the counts below are relative to this one.
  const size_t before = CollectionSource::array().size();
  auto data = file_drag({first, second});
  EXPECT_EQ(validate(*data, nullptr, 1, kCopy, false), kGeneric);
  EXPECT_TRUE(drop_from_outside(*data, nullptr, 1));
  ASSERT_EQ(CollectionSource::array().size(), before + 2);
  const auto names = row_names();
  const auto at_first = std::find(names.begin(), names.end(), "First");
  const auto at_second = std::find(names.begin(), names.end(), "Second");
  // Both have to be found before their places are compared, because a missing name yields the end
  // iterator and would make the comparison meaningless. Only their relative order is checked, as
  // other rows may stand around them.
  ASSERT_NE(at_first, names.end());
  ASSERT_NE(at_second, names.end());
  EXPECT_LT(at_first, at_second);
  EXPECT_TRUE(AlertRecorder::alerts().empty());
  EXPECT_EQ(busts_, 1);

  // One already a source: told, and only the other comes in.
  const std::string third = t::fixture_folder("Third");
  auto again = file_drag({first, third});
  AlertRecorder::clear();
  EXPECT_TRUE(drop_from_outside(*again, nullptr, 0));
  // Two sources came from the first drop and one from this one; the folder that is already a
  // source adds none. The drop still ends with its notification, which brings the counter to 2.
  EXPECT_EQ(CollectionSource::array().size(), before + 3);
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  EXPECT_NE(AlertRecorder::alerts()[0].message.find("First"), std::string::npos);
  EXPECT_EQ(busts_, 2);
}

// Relies on validate leaving its highlight in the outline: a drop onto a row marks the whole row,
// a drop into a gap marks a thin line.
TEST_F(SidebarDrops, TheDropHighlightMarksTheRowOrTheGap) {
  auto source = add_source("Marks");
  auto root = source->root_collection();
  auto f = folder(root, "F");
  auto n1 = note(f, "n1");
  note(f, "n2");
  sidebar().reload_sidebar_data();
  auto data = row_drag(n1);
  auto target = folder(root, "G");
  sidebar().reload_sidebar_data();
  ASSERT_EQ(validate(*data, target, -1), kMove);
  EXPECT_EQ(outline().drop_highlight_rect(), outline().rect_of_row(row(target)));
  // F holds n1 and n2, so gap 2 lies after the last child. No row follows inside the folder, so
  // the line has to sit on the bottom edge of n2's row.
  ASSERT_EQ(validate(*data, f, 2), kMove);
  auto line = outline().drop_highlight_rect();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->size.height, 1);
  const ak::Rect last = outline().rect_of_row(row(f->children().back()));
  EXPECT_EQ(line->origin.y, last.origin.y + last.size.height);
  // Leaving without a drop has to clear the mark too, or it would stay after the drag has gone
  // elsewhere.
  outline().dragging_exited();
  EXPECT_FALSE(outline().drop_highlight());
}

}  // namespace
}  // namespace sidebar_test
