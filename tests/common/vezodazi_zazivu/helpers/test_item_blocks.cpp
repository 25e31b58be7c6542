// The blocks of a page body: rows, folder tiles, images, code and alerts.
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/html_renderers/BootstrapContainer.h"
#include "common/vezodazi_zazivu/helpers/html_renderers/ItemBlocks.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"

using namespace HtmlRenderers;

namespace {

NoteRecord record(std::string name, std::string content, std::optional<std::string> url,
                  std::string note_class) {
  return NoteRecord{std::move(name), std::move(content), std::move(url), std::move(note_class)};
}

}  // namespace

// The comparison covers the whole output, so indentation and line ends count. Only the first line
// of the content is indented; its own line break goes out as given, so the second paragraph starts
// at column 0.
TEST(ItemBlocks, OneNoteRow) {
  EXPECT_EQ(
      OneNoteRow::render(
          record("N", "<p>a</p>\n<p>b</p>", "x-coredata://U/Note/p1", "markdown_note ")),
      "<div class=\"single_note markdown_note \" data-object-url=\"x-coredata://U/Note/p1\">\n"
      "  <div class=\"row\">\n"
      "    <div class=\"col-sm\">\n"
      "      <p>a</p>\n<p>b</p>\n"
      "    </div>\n"
      "  </div>\n"
      "</div>\n");
  // Unsaved Markdown has no object URL: the attribute stays, empty.
  EXPECT_NE(OneNoteRow::render(record("Preview", "", std::nullopt, "markdown_note"))
                .find("<div class=\"single_note markdown_note\" data-object-url=\"\">"),
            std::string::npos);
}

// Both links of a column are built from the object URL: u:l becomes u:l?cmd=show for the title and
// u:l?cmd=edit for Edit. The blank after right_container stays when no class follows; a hidden
// column has hidden-xs-up in that place.
TEST(ItemBlocks, TwoNoteRowWithBothItems) {
  EXPECT_EQ(TwoNoteRow::render(record("Left", "<p>L</p>", "u:l", "markdown_note "),
                               record("Right", "<p>R</p>", "u:r", "code_note ")),
            "<div class=\"row\">\n"
            "  <div class=\"col-sm-6 left_container\">\n"
            "    <h4 class=\"note_title\"><a href=\"u:l?cmd=show\">Left</a><span "
            "class=\"note_title_edit\"><a href=\"u:l?cmd=edit\">Edit</a></span></h4>\n"
            "    <div class=\"multi_note left_note markdown_note \">\n"
            "      <div class=\"row\">\n"
            "        <div class=\"col\">\n"
            "          <p>L</p>\n"
            "        </div>\n"
            "      </div>\n"
            "    </div>\n"
            "  </div>\n"
            "  <div class=\"col-sm-6 right_container \">\n"
            "    <h4 class=\"note_title\"><a href=\"u:r?cmd=show\">Right</a><span "
            "class=\"note_title_edit\"><a href=\"u:r?cmd=edit\">Edit</a></span></h4>\n"
            "    <div class=\"multi_note right_note code_note \">\n"
            "      <div class=\"row\">\n"
            "        <div class=\"col\">\n"
            "          <p>R</p>\n"
            "        </div>\n"
            "      </div>\n"
            "    </div>\n"
            "  </div>\n"
            "</div>\n");
}

// The name decides, not the content: an item with an empty name is hidden although it has content,
// while a name of two blanks counts as a name and keeps the column in view.
TEST(ItemBlocks, TwoNoteRowHidesOnlyARightColumnWithoutAName) {
  const NoteRecord left = record("L", "", "", "markdown_note ");
  struct Case {
    const char* what;
    std::optional<NoteRecord> right;
    bool hidden;
  } cases[] = {
      {"no right item", std::nullopt, true},
      {"empty name", record("", "<p>shown anyway</p>", "u", "x"), true},
      {"name of blanks", record("  ", "", "u", "x"), false},
      {"named", record("R", "", "u", "x"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string row = TwoNoteRow::render(left, c.right);
    // The search text ends with the closing quote and bracket, so the class must come last in the
    // attribute. The comparison fails both when the class is missing and when it is there without
    // cause.
    EXPECT_EQ(row.find("right_container hidden-xs-up\">") != std::string::npos, c.hidden);
    // The right column is always written.
    EXPECT_NE(row.find("<div class=\"multi_note right_note "), std::string::npos);
  }
  // Without object URLs the links are the commands alone.
  const std::string row = TwoNoteRow::render(left);
  // The missing right item has no name, so its link text is empty. The left link holds L, which
  // means this string can match the right column only.
  EXPECT_NE(row.find("<a href=\"?cmd=show\"></a><span class=\"note_title_edit\"><a "
                     "href=\"?cmd=edit\">Edit</a>"),
            std::string::npos);
}

TEST(ItemBlocks, NamesAndPathsAreEscapedWhereTheyEnterMarkup) {
  // The expected src below is built from this same value, so with an empty one the comparison
  // could still pass; this check rules that out first.
  ASSERT_FALSE(BootstrapContainer::THEME_BASE().empty());
  // One name is escaped in two ways. In the alt attribute the ampersand and the quotes are
  // replaced and the angle brackets stay; in the caption the ampersand and the angle brackets are
  // replaced and the quotes stay.
  const std::string folder = FolderBlock::render("R&D <b>\"x\"</b>", "u:f");
  EXPECT_EQ(folder,
            "<div>\n"
            "  <a href=\"u:f?cmd=show\">\n"
            "    <figure>\n"
            "      <img src=\"" +
                BootstrapContainer::THEME_BASE() +
                "/bootstrap4/vendor/images/folder.png\" alt=\"R&amp;D <b>&quot;x&quot;</b>\">\n"
                "      <figcaption>R&amp;D &lt;b&gt;\"x\"&lt;/b&gt;</figcaption>\n"
                "    </figure>\n"
                "  </a>\n"
                "</div>\n");
  const std::string row =
      TwoNoteRow::render(record("a <i>b</i> & c", "<p>kept</p>", "u\"x", "markdown_note "));
  EXPECT_NE(row.find(">a &lt;i&gt;b&lt;/i&gt; &amp; c</a>"), std::string::npos);
  EXPECT_NE(row.find("href=\"u&quot;x?cmd=show\""), std::string::npos);
  EXPECT_NE(row.find("<p>kept</p>"), std::string::npos);  // content is HTML, as given
  EXPECT_EQ(Image::render("/my \"pics\"/a&b.png", "a&b"),
            "<div>\n"
            "  <figure>\n"
            "    <img src=\"/my &quot;pics&quot;/a&amp;b.png\" alt=\"a&amp;b\">\n"
            "  </figure>\n"
            "</div>\n");
}

// Extensions are looked up exactly as written, with the leading dot and in lower case: .js gives
// javascript, but .JS, js without a dot and a missing extension give none.
TEST(ItemBlocks, CodeBlocksByExtension) {
  struct Case {
    std::optional<std::string> extension;
    // The value none does two jobs: it is the expected class suffix, and it marks the rows where
    // valid_code_extension must return nothing.
    const char* language;
  } cases[] = {
      {".coffee", "coffeescript"},
      {".h", "clike"},
      {".js", "javascript"},
      {".json", "json"},
      {".m", "objectivec"},
      {".php", "php"},
      {".rb", "ruby"},
      {".swift", "swift"},
      {".yml", "yaml"},
      {".yaml", "yaml"},
      {".JS", "none"},
      {".txt", "none"},
      {"js", "none"},
      {std::nullopt, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension.value_or("nil"));
    EXPECT_EQ(Code::render(c.extension, "x"), std::string("<div>\n<pre><code class=\"language-") +
                                                  c.language + "\">\nx\n</code></pre>\n</div>\n");
    EXPECT_EQ(Code::valid_code_extension(c.extension),
              std::string(c.language) == "none" ? std::nullopt : c.extension);
  }
  // The table above has ten rows with a known language, so an entry added to the map needs a row
  // there and a new count here.
  EXPECT_EQ(Code::CODE_LANGUAGE().size(), 10u);
  // Angle brackets and ampersands show as text; nothing else changes.
  EXPECT_EQ(Code::render(".h", "#include <stdio.h>\nx && y > 1 \"q\" \u00a0"),
            "<div>\n<pre><code class=\"language-clike\">\n#include &lt;stdio.h&gt;\nx &amp;&amp; y "
            "&gt; 1 \"q\" \u00a0\n</code></pre>\n</div>\n");
  // An HTML parser reads an unescaped <? as the start of a comment that runs to the next >, which
  // would hide this whole line of code.
  EXPECT_EQ(Code::render(".php", "<?php echo 1; ?>"),
            "<div>\n<pre><code class=\"language-php\">\n&lt;?php echo 1; ?&gt;\n</code></pre>\n"
            "</div>\n");
  EXPECT_EQ(Code::render(".rb", ""),
            "<div>\n<pre><code class=\"language-ruby\">\n\n</code></pre>\n</div>\n");
}

// The message is written as markup, so a caller who puts plain text into it, such as a file name,
// has to escape that text first.
TEST(ItemBlocks, ErrorAlertHoldsItsMessageAsHtml) {
  EXPECT_EQ(Error::render("The file <em>x</em> is gone"),
            "<div class=\"alert alert-danger\" role=\"alert\">\n"
            "  <p>The file <em>x</em> is gone</p>\n"
            "</div>\n");
}
