// story/UnitStory.h -- turns the script into pages, one step per click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace UnitStory {

// Loads "dat\story.txt" into the script store (a missing file is reported and ends the program).
// The store is emptied first, so a story that fails to load leaves nothing to play. The face is
// then made ready for every character the story's text lines can show (ShownCharacters).
void LoadStory();
// The code page 932 codes of the characters in the store's text lines (as KindOfLine tells them),
// each once, in order: a single byte as itself, a pair as lead * 256 + trail. A lead byte that ends
// its line is no character.
std::vector<std::uint16_t> ShownCharacters();
// Prepares the next page, or ends the program once the story has ended: ReadStep, then, when it
// closed a page, ComposePage. Each step that composes a page counts one more page (PageNumber),
// keeps its record (where its step began in the script, the picture in effect) and hands the page's
// lines to the window (Runtime::PageShown); a step that fails before (a picture that cannot be
// loaded) is no page: the next step goes on with the same page, which takes the number.
void AdvanceStory();
// True once an "#end" has closed a page with content.
bool StoryEnded();
// True once the story itself has requested the quit: its end was reached (not a closed window).
bool StoryOver();
// The number of the page being shown: the pages composed so far (1 once start-up's step has
// composed the first page), 0 before; going to an earlier page makes it that page's number.
int PageNumber();
// Forgets the ended state, the page number, the pages' records and the start page, for tests that
// play several stories in one process.
void ResetStory();

// The start-up setting: the page that start-up's step brings the story to (1, the first page, unless
// set; values below 1 count as 1). Set before the main window is created, or before ShowStartPage.
void SetStartPage(int page);
int StartPage();
// Start-up's step (FormCreate's last): AdvanceStory for the first page; for a start page N > 1 the
// story is brought to page N before the first frame. The steps before page N read the script as
// clicks would (pictures loaded, text set, failures skipping the rest of their step), but show no box
// and hand no lines to the window; page N's step runs as a click's. Pages are counted as PageNumber
// counts them: a step that fails is followed by the next until the page is composed. A story with
// fewer pages stops at its last page, which shows as page N would, instead of ending.
void ShowStartPage();

// The names of the pictures ("#cg") that the next steps from the script's cursor load, at most
// `steps` steps, in order, each once; read without loading them, the cursor left where it is.
std::vector<std::string> UpcomingPictures(int steps);

// Going to a page already shown (1 to PageNumber(); nothing otherwise): the script put where that
// page's step began, its step's text read (no picture loaded on the way), the one picture in effect
// then loaded (or the white picture), the page composed and handed to the window as a shown page,
// numbered as it was; the cursor after its step, so that the next click shows the page after it;
// StoryEnded as it was then. Costs the same on every page. The screen is left as it is, so frames
// carry it to the page. A picture that cannot be loaded now raises and changes nothing.
void ShowPageAgain(int page);

// The text lines of the pages shown from first to last (counted from 1, as PageNumber counts them;
// last at most PageNumber()), each page as the reader saw it, each line kept as a page keeps it,
// read from the pages' records without loading a picture; the script's cursor stays where it is.
std::vector<std::vector<std::string>> PageTexts(int first, int last);
// The number of pages the story has, counting no further than most, read from its start as clicks
// read it but without loading pictures (so a step whose picture would fail counts as a page: at most
// one too many for each such step); the script's cursor stays where it is.
int CountPages(int most);

// What a script line is to a step, tested in this order: a blank or marker line, "#cg name",
// "#end", "#notext", else a text line (unknown "#" words and white space included).
enum class LineKind { blank, picture, end, noText, text };
// The kind of a stored script line; for a picture, name is set to the picture's name (empty when
// the line names none).
LineKind KindOfLine(std::string_view line, std::string& name);

// How a step's reading ended: a page closed, the story's last page closed by "#end" (or by the end
// of the script), or "#end" before the page had any content.
enum class PageEnd { page, lastPage, quit };
// Where a step begins and ends, the one reading of the script that clicks, start-up, going to a page,
// the story so far and vestrel-preview's check share: from the cursor, reads lines with
// NextScriptLine until a page is complete, handing every line read to onLine with its kind (blank and
// marker lines that close a page included). Ends a page at its first blank or marker line after some
// content, after its third text line, or at "#end"; blank and marker lines before any content are
// skipped. An exception from onLine (a picture that cannot be loaded) ends the reading there: the
// step fails, and the next one begins after the line. The line handed is the script store's own
// (MyScript::NextScriptLine).
PageEnd ReadPage(const std::function<void(LineKind kind, std::string_view line, const std::string& name)>& onLine);

// The reading part of a step, as AdvanceStory does it before composing the page: empties the page
// text and reads the page's lines with ReadPage, loading each "#cg" picture (UnitBmp::ShowCg) and
// adding each text line to the page text. An exception ends the reading there; the lines read stay
// consumed and the text added stays. Sets StoryEnded when "#end" closes a page with content.
PageEnd ReadStep();

}  // namespace UnitStory
