// The file, display and stream dialogs on the headless back end: per
// dialog a table of item settings and the exact line OK runs, the file
// numbers the I/O dialogs propose, the items each choice enables, the
// lists they fill from the device, and the toggle dialogs that close
// what is open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kernel/iof.h"
#include "periph/periph.h"
#include "platform/kit/kit_box.h"
#include "profiler/prof.h"
#include "tests/gui/command_dialog_fixture.h"

namespace fs = std::filesystem;

namespace {

// The session runs in a directory of its own: the dialogs' files land there.
class FileDialogs : public CommandDialogs {
  protected:
    // The directory is made and entered before the base SetUp, so the session starts with it as
    // the current directory. The process number in its name keeps test processes running at the
    // same time apart, and remove_all clears what an earlier run with the same number may have
    // left.
    void SetUp() override
    {
        old_dir = fs::current_path();
        dir = fs::temp_directory_path() / ("file_dialogs_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        // The input cases name just "in", without an extension. One file holds plain values for
        // untimed input, the other a time and value pair for timed input.
        std::ofstream("in.io") << "1\n2\n";
        std::ofstream("in.tio") << "0 1\n";
        CommandDialogs::SetUp();
    }
    void TearDown() override
    {
        // The base fixture is taken down while its directory still exists. The old directory is
        // then restored before the removal, so the process never stands in a deleted directory.
        CommandDialogs::TearDown();
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }

    static std::vector<std::string> rows(kit_window *w, const char *path) { return kit_list_rows(kit_find(w, path)); }
    // Reads the choices a combo offers, in their order. A test can compare the result with the
    // device tables or check that the list is empty.
    static std::vector<std::string> choices(kit_window *w, const char *path)
    {
        std::vector<std::string> out;
        kit_item *combo = kit_find(w, path);
        for (int i = 0; i < kit_combo_count(combo); i++)
            out.push_back(kit_combo_choice(combo, i));
        return out;
    }
    static bool enabled(kit_window *w, const char *path) { return kit_item_enabled(kit_find(w, path)); }

    fs::path old_dir, dir;
};

// ---- Output_Open and Input_Open ----

TEST_F(FileDialogs, OutputOpenLines)
{
    // The port and peripheral names are taken from the device type and from the dialog itself, so
    // the expected lines do not depend on one device's names. at(0) throws if the peripheral list
    // is empty instead of reading past its end.
    std::string port = cur_dev_type->ports[0].name;
    std::string periph = choices(open(gui_open_output_open_dialog, "Output_Open"), "Peripheral/Peripheral").at(0);
    // Each pair holds the same command twice: the line_ string is what the dialog builds, with the
    // backquote before the number, quoted file names and a double blank where "t" is left out; the
    // typed_ string is the plain spelling.
    std::string typed_port = "output #2 t " + port + " term -rh";
    std::string line_port = "output #`2 t " + port + " term -rh";
    std::string line_periph = "output #`5  " + periph + " \"p\" -rs";
    std::string typed_periph = "output #5 " + periph + " p -rs";
    // Each case's OK attaches a file: the next case shows the next number.
    run_cases(gui_open_output_open_dialog, "Output_Open",
              {
                  {"memory to a file, default radix: blanks stay",
                   {{"Mem/Memory_Map", "x"}, {"Mem/Address", "$10"}, {"File_Name/File_Name", "mem out"}},
                   "output #`1  x:$10 \"mem out\" ", nullptr},
                  {"timed port to the terminal in hexadecimal",
                   {{"Number", "2"}, {"Timed", "on"}, {"From", "From_Port"}, {"To", "Term"}, {"Radix", "Hexadecimal"}},
                   line_port.c_str(), typed_port.c_str()},
                  {"pins: the two dots also without an end pin",
                   {{"From", "From_Pin"}, {"Pin/Start_Pin", "pd0"}, {"Pin/End_Pin", "pd3"}, {"File_Name/File_Name", "pins"}, {"Radix", "Decimal"}},
                   "output #`3  pd0..pd3 \"pins\" -rd", "output #3 pd0..pd3 pins -rd"},
                  {"a register", {{"From", "From_Register"}, {"Register/Register", "tcr0"}, {"To", "Term"}, {"Radix", "Unsigned"}},
                   "output #`4  tcr0 term -ru", "output #4 tcr0 term -ru"},
                  {"a peripheral as strings", {{"From", "From_Peripheral"}, {"File_Name/File_Name", "p"}, {"Radix", "String"}},
                   line_periph.c_str(), typed_periph.c_str()},
                  {"history takes no radix option whatever Radix shows",
                   {{"Radix", "Fractional"}, {"From", "From_History"}, {"To", "Term"}},
                   "output #`6  history term ", "output #6 history term"},
                  {"extended history, timed", {{"Timed", "on"}, {"From", "From_EHistory"}, {"File_Name/File_Name", "eh"}},
                   "output #`7 t ehistory \"eh\" ", "output #7 t ehistory eh"},
              });
}

TEST_F(FileDialogs, InputOpenLines)
{
    // The place of "t" stays in the line when the file is untimed, hence two blanks after number 1
    // and one on each side of "t" after number 2. The radix option comes last; without it the line
    // ends in a blank.
    run_cases(gui_open_input_open_dialog, "Input_Open",
              {
                  {"memory from a file", {{"Mem/Memory_Map", "y"}, {"Mem/Address", "$3"}, {"File_Name/File_Name", "in"}},
                   "input #`1  y:$3 \"in\" ", "input #1 y:$3 in"},
                  {"timed pins in fractional", {{"Timed", "on"}, {"To", "To_Pin"}, {"Pin/Start_Pin", "pd0"}, {"Pin/End_Pin", "pd1"}, {"File_Name/File_Name", "in"}, {"Radix", "Fractional"}},
                   "input #`2 t pd0..pd1 \"in\" -rf", "input #2 t pd0..pd1 in -rf"},
                  {"unsigned values of memory", {{"Mem/Address", "$0"}, {"File_Name/File_Name", "in"}, {"Radix", "Unsigned"}, {"Mem/Memory_Map", "x"}},
                   "input #`3  x:$0 \"in\" -ru", "input #3 x:$0 in -ru"},
              });
}

TEST_F(FileDialogs, AnEmptyFileNameOrNoDestinationRunsNothing)
{
    for (auto [opener, resource] : std::initializer_list<opener_row>{{gui_open_output_open_dialog, "Output_Open"}, {gui_open_input_open_dialog, "Input_Open"}}) {
        SCOPED_TRACE(resource);
        kit_window *w = open(opener, resource);
        // An address alone is not enough: with the file name still empty, OK neither runs a
        // command nor sets an error text.
        apply(w, {"Mem/Address", "$1"});
        ok(w);
        EXPECT_STREQ(cmd_history[0], "");
        EXPECT_STREQ(gui_last_error, "");
        // Neither File nor Term (a group of another layout could leave both off).
        apply(w, {"File_Name/File_Name", "f"});
        // Selecting -1 leaves no member of the group chosen. The file or terminal choice is the
        // "To" group in Output_Open but the "From" group in Input_Open, since data flows the other
        // way.
        kit_group_select(kit_find(w, std::string(resource) == "Output_Open" ? "To" : "From"), -1);
        gui_dialog_rec *d = static_cast<gui_dialog_rec *>(w->user_data);
        // Called directly, not through the OK button, so that the return value can be checked: 0
        // here, while the close dialogs return 1 when there is nothing to do.
        EXPECT_EQ(gui_dialog_ok(d), 0);
        EXPECT_STREQ(cmd_history[0], "");
    }
}

TEST_F(FileDialogs, FreeNumbersFillTheGapsAndFollowEachOk)
{
    EXPECT_EQ(gui_iof_free_number(1), 1);
    run("output #1 x:$1 term");
    run("output #2 t x:$2 term");
    run("output #4 x:$4 term");
    // Numbers 1, 2 and 4 are in use, so the lowest gap is 3. Number 2 is a timed file, which shows
    // that timed and untimed files share one set of numbers.
    EXPECT_EQ(gui_iof_free_number(1), 3);
    EXPECT_EQ(gui_iof_free_number(0), 1) << "numbers are per direction";
    kit_window *w = open(gui_open_output_open_dialog, "Output_Open");
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 3);
    apply(w, {"Mem/Memory_Map", "x"});
    apply(w, {"Mem/Address", "$3"});
    apply(w, {"To", "Term"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "output #`3  x:$3 term ");
    // OK has filled the gap, so 1 to 4 are taken and the open dialog moves on to 5 by itself.
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 5);

    // The number is decimal whatever the default radix: #`10 is file 10.
    run("radix h");
    apply(w, {"Number", "10"});
    ok(w);
    bool ten = false;
    // The dialog's file is untimed, so it is looked for in that list. Had the number been read
    // under the hexadecimal radix, it would be 16 and the search would fail.
    for (const iof_file *f = dev_debugs[0]->iof_out_untimed; f; f = f->next)
        ten |= f->number == 10;
    EXPECT_TRUE(ten);

    // The link dialogs propose the free input number.
    run("input #1 x:$0 in");
    run("input #2 t x:$1 in");
    for (auto [opener, resource] : std::initializer_list<opener_row>{{gui_open_input_pin_dialog, "Input_Pin"}, {gui_open_input_addr_dialog, "Input_Addr"}, {gui_open_input_open_dialog, "Input_Open"}})
        EXPECT_EQ(kit_int(kit_find(open(opener, resource), "Number")), 3) << resource;
}

TEST_F(FileDialogs, TheAttachmentMemberDecidesWhatIsUsable)
{
    // One row gives a member of the "From" group and, for each dependent item, whether it must be
    // enabled while that member is chosen.
    struct expect_row {
        const char *member;
        bool mem, port, pin, reg, periph, radix;
    };
    //                                 Mem    Port   Pin    Reg    Periph Radix
    const expect_row output_rows[] = {
        {"From_Port",       false, true,  false, false, false, true},
        {"From_Pin",        false, false, true,  false, false, true},
        {"From_Register",   false, false, false, true,  false, true},
        {"From_Peripheral", false, false, false, false, true,  true},
        {"From_History",    false, false, false, false, false, false},
        {"From_EHistory",   false, false, false, false, false, false},
        {"From_Memory",     true,  false, false, false, false, true},
    };
    kit_window *w = open(gui_open_output_open_dialog, "Output_Open");
    auto check = [&](const expect_row &r) {
        EXPECT_EQ(enabled(w, "Mem"), r.mem) << r.member;
        EXPECT_EQ(enabled(w, "Port"), r.port) << r.member;
        EXPECT_EQ(enabled(w, "Pin"), r.pin) << r.member;
        EXPECT_EQ(enabled(w, "Register"), r.reg) << r.member;
        EXPECT_EQ(enabled(w, "Peripheral"), r.periph) << r.member;
        EXPECT_EQ(enabled(w, "Radix"), r.radix) << r.member;
    };
    check(output_rows[6]); // the opening state is the memory member's
    EXPECT_TRUE(enabled(w, "File_Name"));
    // From_Memory is the last row, so the loop also shows that the memory items come back after
    // the other members have switched them off.
    for (const expect_row &r : output_rows) {
        apply(w, {"From", r.member});
        check(r);
    }
    // File_Name follows the "To" group alone: the terminal disables it and going back to File
    // enables it again.
    apply(w, {"To", "Term"});
    EXPECT_FALSE(enabled(w, "File_Name"));
    apply(w, {"To", "File"});
    EXPECT_TRUE(enabled(w, "File_Name"));

    // Input_Open never switches Radix; its registers need the input flag,
    // which no register of the type carries.
    w = open(gui_open_input_open_dialog, "Input_Open");
    // In this dialog the attachment is chosen in "To" and the file or terminal in "From", the
    // reverse of Output_Open.
    apply(w, {"To", "To_Pin"});
    EXPECT_TRUE(enabled(w, "Pin"));
    EXPECT_FALSE(enabled(w, "Mem"));
    EXPECT_TRUE(enabled(w, "Radix"));
    EXPECT_TRUE(choices(w, "Register/Register").empty());
    EXPECT_FALSE(enabled(w, "To/To_Register"));
    apply(w, {"From", "Term"});
    EXPECT_FALSE(enabled(w, "File_Name"));
}

TEST_F(FileDialogs, ListsComeFromTheDeviceType)
{
    kit_window *w = open(gui_open_output_open_dialog, "Output_Open");
    // Output_Open offers the registers that output files take (0x1000),
    // and each one is a target the output command accepts.
    std::vector<std::string> regs = choices(w, "Register/Register");
    EXPECT_EQ(regs, gui_dialog_register_rows(per_attr_output_file));
    ASSERT_FALSE(regs.empty());
    // The filtered list must be shorter than the full one, or the comparison above would also hold
    // if the filter did nothing.
    EXPECT_LT(regs.size(), gui_dialog_register_rows().size());
    for (const std::string &r : regs)
        EXPECT_NE(cmd_dispatch(("output " + r + " term").c_str()), nullptr) << r;
    EXPECT_TRUE(enabled(w, "From/From_Register"));
    // Peripherals that take I/O files, in table order.
    std::vector<std::string> periphs;
    // The expected list is worked out from the type's own table. A group may have no ops, so the
    // pointer is tested before its flags are read.
    for (int g = 0; g < cur_dev_type->group_count; g++)
        if (cur_dev_type->groups[g].ops && (cur_dev_type->groups[g].ops->io_flags & per_io_files))
            periphs.emplace_back(cur_dev_type->groups[g].name);
    ASSERT_FALSE(periphs.empty());
    EXPECT_EQ(choices(w, "Peripheral/Peripheral"), periphs);
    EXPECT_EQ(choices(w, "Port/Port").size(), size_t(cur_dev_type->port_count));
    // Pins of this derivative with their other names; both pin lists alike.
    std::vector<std::string> pins = choices(w, "Pin/Start_Pin");
    EXPECT_EQ(pins, choices(w, "Pin/End_Pin"));
    size_t expected = 0;
    for (int i = 0; i < cur_dev_type->pin_count; i++) {
        const pin_row &p = cur_dev_type->pins[i];
        // A pin counts only if its mask contains this derivative's bit. It then adds one row for
        // its name and one for each other name that is neither null nor empty, so a pin with a
        // single other name adds 2. A pin of another derivative must not be listed at all.
        if (p.deriv & cur_dev_type->deriv_bit)
            expected += 1 + (p.alt1 && *p.alt1) + (p.alt2 && *p.alt2);
        else
            EXPECT_EQ(std::find(pins.begin(), pins.end(), p.name), pins.end()) << p.name;
    }
    EXPECT_EQ(pins.size(), expected);
    EXPECT_EQ(choices(w, "Mem/Memory_Map"), gui_dialog_region_names());
}

// The chooser of Select_File: posted answers take the place of the user.
struct chooser_seen {
    // Carries data both ways between a test and the posted callback: the test sets the answer, and
    // the callback records the title and style of the chooser it met.
    std::string title, answer;
    kit_chooser_style style = kit_chooser_open;
};
// Shared at file level because the callback is a plain function and cannot capture a test's
// locals.
chooser_seen seen;
int answer_chooser(kit_event *)
{
    kit_window *box = kit_drive_box();
    // If the open box is no chooser, nothing is recorded, so the title stays empty and the test's
    // comparison fails.
    if (box && box->chooser) {
        seen.title = box->title;
        seen.style = box->chooser->style;
    }
    kit_drive_choose(seen.answer);
    return 1;
}

TEST_F(FileDialogs, SelectFileAsksForAFileOfTheTimedKind)
{
    struct chooser_case {
        void (*open)();
        const char *resource;
        bool timed;
        const char *title;
        kit_chooser_style style;
        // The default paths fit the dialogs that keep the name and its button in a File_Name
        // group. Save_Mem has both at the top level, so its row overrides them.
        const char *button = "File_Name/Select_File";
        const char *field = "File_Name/File_Name";
    };
    const chooser_case cases[] = {
        {gui_open_output_open_dialog, "Output_Open", false, "Open IO File", kit_chooser_save},
        {gui_open_output_open_dialog, "Output_Open", true, "Open Timed IO File", kit_chooser_save},
        {gui_open_input_open_dialog, "Input_Open", true, "Open Timed IO File", kit_chooser_open},
        {gui_open_load_coff_dialog, "Load_COFF", false, "Load Memory COFF", kit_chooser_open},
        {gui_open_load_elf_dialog, "Load_ELF", false, "Load Memory ELF", kit_chooser_open},
        {gui_open_redir_stream_dialog, "Redir_Stream", false, "Open Stream File", kit_chooser_save},
        {[] { gui_open_save_mem_dialog(file_omf); }, "Save_Mem", false, "Save Memory OMF", kit_chooser_save, "File", "File_Name"},
    };
    for (const chooser_case &c : cases) {
        SCOPED_TRACE(c.resource);
        kit_window *w = open(c.open, c.resource);
        if (c.timed)
            apply(w, {"Timed", "on"});
        // Reset for each case, so that a title left by the case before cannot satisfy the check.
        seen = {.title = "", .answer = (dir / "in.tio").string()};
        kit_event ev{.callback = answer_chooser};
        // The event has to be posted before the click, because it must already be waiting when the
        // click opens the chooser.
        kit_post(&ev, 0, 0);
        ASSERT_TRUE(kit_drive_click(kit_find(w, c.button))) << kit_drive_error();
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.style, c.style);
        EXPECT_EQ(kit_text(kit_find(w, c.field)), seen.answer);
        EXPECT_STREQ(cmd_history[0], "") << "choosing runs nothing";
    }
}

// ---- Input_Pin and Input_Addr ----

TEST_F(FileDialogs, LinkDialogLines)
{
    // Creating device 2 also moves the prompt to it, so the next command goes back to device 0.
    // Only devices 0 and 2 exist, which is why "#1" below, the second row of the device list,
    // means Dv2 and not Dv1.
    run("device dv2 dogwood-d");
    run("device dv0");
    run_cases(gui_open_input_pin_dialog, "Input_Pin",
              {{"a pin of device 0", {{"To/To_Pin", "pd1"}, {"From/From_Pin", "pd2"}}, "input #`1 pd1 Dv0:pd2", "input #1 pd1 Dv0:pd2"},
               {"a pin of device 2", {{"To/To_Pin", "pd1"}, {"From/From_Dev", "#1"}, {"From/From_Pin", "pd0"}}, "input #`2 pd1 Dv2:pd0", "input #2 pd1 Dv2:pd0"}});
    // The second link of pd1 replaced the first: number 1 is free again.
    run_cases(gui_open_input_addr_dialog, "Input_Addr",
              {{"an address of device 2",
                {{"To/Space", "x"}, {"To/Addr", "$100"}, {"From/Dev", "#1"}, {"From/Space", "y"}, {"From/Addr", "$200"}},
                "input #`1 x:$100 Dv2:y:$200", "input #1 x:$100 Dv2:y:$200"}});
    EXPECT_NE(dev_debugs[0]->iof_in_untimed, nullptr);
}

TEST_F(FileDialogs, InputAddrNeedsBothAddresses)
{
    kit_window *w = open(gui_open_input_addr_dialog, "Input_Addr");
    for (auto [to, from] : {std::pair{"$1", ""}, std::pair{"", "$2"}, std::pair{"", ""}}) {
        // Cleared on each pass, since the message left by the pass before would otherwise be taken
        // for a new one. The three passes leave out the source, the target and both.
        gui_last_error[0] = 0;
        apply(w, {"To/Addr", to});
        apply(w, {"From/Addr", from});
        ok(w);
        EXPECT_STREQ(gui_last_error, "Address must be specified") << to << "|" << from;
        EXPECT_STREQ(cmd_history[0], "");
    }
}

TEST_F(FileDialogs, TheSourceListFollowsTheSourceDevice)
{
    // Device 1 of another type: its pins and regions, not the prompt's.
    run("device dv1 dogwood-d");
    run("device dv0");
    const dev_type *other = dev_type_of_state(dev_states[1]);
    // The comparisons below prove something only if the two devices are of different types.
    ASSERT_NE(other, dev_type_of_state(dev_states[0]));
    kit_window *w = open(gui_open_input_addr_dialog, "Input_Addr");
    EXPECT_EQ(choices(w, "From/Dev"), (std::vector<std::string>{"Dv0", "Dv1"}));
    EXPECT_EQ(choices(w, "From/Space"), gui_dialog_region_names());
    apply(w, {"From/Dev", "#1"});
    std::vector<std::string> regions;
    for (int i = 0; i < other->region_count; i++)
        regions.emplace_back(other->regions[i].name);
    EXPECT_EQ(choices(w, "From/Space"), regions);
    EXPECT_EQ(choices(w, "To/Space"), gui_dialog_region_names()) << "the target stays the prompt's";
    // Filling a list from another device must not move the prompt away from device 0.
    EXPECT_EQ(cur_dev_num, 0);

    // A text that names no device: an empty list, and no device appears.
    for (const char *text : {"Dv7", "Dv99", "xyz", "Dv1x"}) {
        apply(w, {"From/Dev", text});
        EXPECT_TRUE(choices(w, "From/Space").empty()) << text;
    }
    // Looking up "Dv7" must not create that device as a side effect.
    EXPECT_EQ(dev_states[7], nullptr);
    apply(w, {"From/Dev", "Dv1"});
    EXPECT_EQ(choices(w, "From/Space"), regions);

    w = open(gui_open_input_pin_dialog, "Input_Pin");
    apply(w, {"From/From_Dev", "Dv5"});
    EXPECT_TRUE(choices(w, "From/From_Pin").empty());
    apply(w, {"From/From_Dev", "#0"});
    EXPECT_EQ(choices(w, "From/From_Pin"), choices(w, "To/To_Pin"));
}

// ---- Output_Close and Input_Close ----

TEST_F(FileDialogs, CloseListsShowEachNumberOnceAndWhatIsLeft)
{
    kit_window *w = open(gui_open_output_close_dialog, "Output_Close");
    EXPECT_TRUE(rows(w, "Number").empty());
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");

    // Number 1 is used by an untimed and a timed file, so three open files give only two rows.
    run("output #1 x:$1 term");
    run("output #1 t x:$2 term");
    run("output #3 x:$3 term");
    w = open(gui_open_output_close_dialog, "Output_Close");
    EXPECT_EQ(rows(w, "Number"), (std::vector<std::string>{"#`1", "#`3"}));
    apply(w, {"Number", "#`1"});
    ok(w);
    // A single command without a "t" closes both files of number 1, and the open dialog drops the
    // row without being opened again.
    EXPECT_STREQ(cmd_history[0], "output #`1 off");
    EXPECT_EQ(rows(w, "Number"), std::vector<std::string>{"#`3"});
    EXPECT_EQ(dev_debugs[0]->iof_out_timed, nullptr) << "both lists lose number 1";

    run("input #2 x:$0 in");
    run("input #5 t x:$1 in");
    w = open(gui_open_input_close_dialog, "Input_Close");
    EXPECT_EQ(rows(w, "Number"), (std::vector<std::string>{"#`2", "#`5"}));
    // The bar separates the rows to select. Each selected row gets a command of its own, so the
    // last line run is the one for number 5.
    apply(w, {"Number", "#`2|#`5"});
    ok(w);
    EXPECT_EQ(lines_run().back(), "input #`5 off");
    EXPECT_TRUE(rows(w, "Number").empty());
}

// ---- load, save, log and stream dialogs ----

TEST_F(FileDialogs, LoadLines)
{
    for (auto [opener, resource] : std::initializer_list<opener_row>{{gui_open_load_coff_dialog, "Load_COFF"}, {gui_open_load_elf_dialog, "Load_ELF"}}) {
        SCOPED_TRACE(resource);
        // Cleared for each resource, so that the history holds only lines of the dialog under
        // test.
        memset(cmd_history, 0, sizeof cmd_history);
        // The member chooses the option: m for memory, d for symbols, and nothing for both, which
        // leaves two blanks. The quotes keep a name with a blank in it in one piece.
        for (auto [member, line] : {std::pair{"Memory", "load m \"no file\""}, std::pair{"Symbols", "load d \"no file\""}, std::pair{"Both", "load  \"no file\""}}) {
            kit_window *w = open(opener, resource);
            apply(w, {"Load", member});
            apply(w, {"File_Name/File_Name", "no file"});
            ok(w);
            // The command looks for the file: the line was accepted and ran.
            EXPECT_STREQ(cmd_history[0], line);
        }
    }
}

TEST_F(FileDialogs, SaveMemTakesTheExtensionOfItsMenuItem)
{
    // Holds the kind passed to the opener, the name typed into the dialog and the path the save
    // command must then contain.
    struct save_case {
        int kind;
        const char *name;
        const char *path;
    };
    const save_case cases[] = {
        {file_elf, "prog", "prog.eld"},
        {file_elf, "prog.dat", "prog.dat"},
        {file_elf, "a/b", "a/b.eld"},
        {file_elf, "a\\b", "a/b.eld"},
        {file_coff, "prog", "prog.cld"},
        {file_omf, "prog", "prog.lod"},
    };
    // The cases "a/b" and "a\\b" save into this subdirectory, so it has to exist first.
    fs::create_directories("a");
    for (const save_case &c : cases) {
        SCOPED_TRACE(c.name);
        // An open dialog keeps the kind it was opened with, so it is closed before each case;
        // otherwise the new kind would have no effect.
        if (kit_window *w = kit_find_window("Save_Mem"))
            kit_drive_close(w);
        gui_open_save_mem_dialog(c.kind);
        kit_window *w = kit_find_window("Save_Mem");
        ASSERT_NE(w, nullptr);
        apply(w, {"Memory_Map", "x"});
        apply(w, {"Start_Address", "0"});
        apply(w, {"End_Address", "$ff"});
        apply(w, {"File_Name", c.name});
        ok(w);
        // An extension is added only where the name has none: "prog" becomes "prog.eld" for ELF,
        // while "prog.dat" stays. Backslashes become slashes, so "a\\b" is saved as "a/b.eld".
        EXPECT_EQ(std::string(cmd_history[0]), std::string("save x:0..$ff \"") + c.path + "\"");
        EXPECT_TRUE(fs::exists(c.path));
    }
    // The kind stays while the dialog is open; an empty name runs nothing.
    gui_open_save_mem_dialog(file_coff);
    kit_window *w = kit_find_window("Save_Mem");
    apply(w, {"File_Name", "kept"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "save x:0..$ff \"kept.lod\"");
    memset(cmd_history, 0, sizeof cmd_history);
    apply(w, {"File_Name", ""});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");
    EXPECT_STREQ(gui_last_error, "");
}

TEST_F(FileDialogs, LogCloseClosesWhatIsOpenInOrder)
{
    kit_window *w = open(gui_open_log_close_dialog, "Log_Close");
    for (const char *t : {"File_Type/Commands", "File_Type/Session", "File_Type/Profile", "File_Type/Source"})
        EXPECT_FALSE(enabled(w, t)) << t;
    gui_dialog_rec *d = static_cast<gui_dialog_rec *>(w->user_data);
    // Having nothing to close still counts as a successful OK: it returns 1 and runs no command.
    EXPECT_EQ(gui_dialog_ok(d), 1);
    EXPECT_STREQ(cmd_history[0], "");

    run("log s sess");
    run("log v");
    w = open(gui_open_log_close_dialog, "Log_Close");
    EXPECT_FALSE(enabled(w, "File_Type/Commands"));
    EXPECT_TRUE(enabled(w, "File_Type/Session"));
    EXPECT_TRUE(enabled(w, "File_Type/Source"));
    // The "log s" and "log v" lines are removed from the history, so that lines_run gives only
    // what OK runs.
    memset(cmd_history, 0, sizeof cmd_history);
    apply(w, {"File_Type/Session", "on"});
    apply(w, {"File_Type/Source", "on"});
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"log off s", "log off v"}));
    EXPECT_EQ(dev_debugs[0]->dev_log, nullptr);
    EXPECT_EQ(dev_debugs[0]->log_status_line, 0);
    // Log_Close works out its item states again after OK, unlike Redir_Off, whose states stay as
    // they were at opening.
    EXPECT_FALSE(enabled(w, "File_Type/Session"));
    EXPECT_FALSE(enabled(w, "File_Type/Source"));
    // A toggle left on but disabled is skipped.
    memset(cmd_history, 0, sizeof cmd_history);
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");

    // The command log; the profile only where there is a profiler.
    run("log c cmds");
    // prof_available is a global that outlives the test, so its value is saved here and put back
    // below.
    int had_profiler = prof_available;
    prof_available = 0;
    // The profile is marked as active by hand. The toggle must still be off, because the device's
    // flag counts only when a profiler is available.
    dev_debugs[0]->prof.enabled = 1;
    w = open(gui_open_log_close_dialog, "Log_Close");
    EXPECT_TRUE(enabled(w, "File_Type/Commands"));
    EXPECT_FALSE(enabled(w, "File_Type/Profile"));
    prof_available = 1;
    // Opened again because the dialog on screen was set up while prof_available was 0.
    w = open(gui_open_log_close_dialog, "Log_Close");
    EXPECT_TRUE(enabled(w, "File_Type/Profile"));
    // The flag was only set for the check above, so it is cleared before OK runs and nothing later
    // takes a profile to be active.
    dev_debugs[0]->prof.enabled = 0;
    prof_available = had_profiler;
    apply(w, {"File_Type/Commands", "on"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "log off c");
    EXPECT_FALSE(enabled(w, "File_Type/Commands"));
}

TEST_F(FileDialogs, RedirectionDialogs)
{
    run_cases(gui_open_redir_stream_dialog, "Redir_Stream",
              {{"standard output", {{"Stream", "Std_Out"}, {"File_Name/File_Name", "out"}}, "redirect stdout \"out\"", "redirect stdout out"},
               {"standard error", {{"Stream", "Std_Err"}, {"File_Name/File_Name", "err"}}, "redirect stderr \"err\"", "redirect stderr err"}});
    // The indexes follow the usual stream numbers: 1 is standard output and 2 is standard error.
    EXPECT_TRUE(dev_debugs[0]->hio.redir_on[1]);
    EXPECT_TRUE(dev_debugs[0]->hio.redir_on[2]);

    kit_window *w = open(gui_open_redir_off_dialog, "Redir_Off");
    EXPECT_FALSE(enabled(w, "Streams/Std_In"));
    EXPECT_TRUE(enabled(w, "Streams/Std_Out"));
    EXPECT_TRUE(enabled(w, "Streams/Std_Err"));
    // Both toggles are set, and OK must run one line for each, standard output first.
    apply(w, {"Streams/Std_Out", "on"});
    apply(w, {"Streams/Std_Err", "on"});
    memset(cmd_history, 0, sizeof cmd_history);
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"redirect stdout off", "redirect stderr off"}));
    EXPECT_FALSE(dev_debugs[0]->hio.redir_on[1]);
    EXPECT_TRUE(enabled(w, "Streams/Std_Out")) << "the states of the opening stay";

    // Nothing redirected: nothing offered, nothing run.
    w = open(gui_open_redir_off_dialog, "Redir_Off");
    for (const char *t : {"Streams/Std_In", "Streams/Std_Out", "Streams/Std_Err"})
        EXPECT_FALSE(enabled(w, t)) << t;
    memset(cmd_history, 0, sizeof cmd_history);
    EXPECT_EQ(gui_dialog_ok(static_cast<gui_dialog_rec *>(w->user_data)), 1);
    EXPECT_STREQ(cmd_history[0], "");
}

// ---- the Display menu ----

TEST_F(FileDialogs, DisplayDialogLines)
{
    // The radix letter stands between the command and the expression. With the default radix it is
    // left out but its blank stays, so "r1" gives "evaluate  r1" with two blanks.
    run_cases(gui_open_evaluate_dialog, "Evaluate",
              {{"binary", {{"Expression", "5"}, {"Radix", "Binary"}}, "evaluate b 5", nullptr},
               {"fractional", {{"Expression", "x0"}, {"Radix", "Fractional"}}, "evaluate f x0", nullptr},
               {"unsigned", {{"Expression", "r0-1"}, {"Radix", "Unsigned"}}, "evaluate u r0-1", nullptr},
               {"default radix: two blanks", {{"Expression", "r1"}}, "evaluate  r1", "evaluate r1"}});
    // The three relative choices become the quoted signs "+", "-" and ".", and need no address.
    run_cases(gui_open_list_file_dialog, "List_File",
              {{"next", {{"List", "Next"}}, "list \"+\"", nullptr},
               {"previous", {{"List", "Previous"}}, "list \"-\"", nullptr},
               {"current", {{"List", "Current"}}, "list \".\"", nullptr}});
    // An empty end address gives a single address; with both filled in, two dots join them into a
    // range.
    run_cases(gui_open_disassemble_dialog, "Disassemble",
              {{"one address", {{"Memory_Space", "p"}, {"Start_Address", "$100"}}, "disassemble p:$100", nullptr},
               {"a range", {{"Memory_Space", "p"}, {"Start_Address", "$100"}, {"End_Address", "$120"}}, "disassemble p:$100..$120", nullptr}});
    // The choice in Display becomes a word before the address: "w" for writes, "off" for never,
    // and nothing for an immediate display, which again leaves two blanks.
    run_cases(gui_open_disp_mem_dialog, "Disp_Mem",
              {{"now: two blanks", {{"Memory_Space", "x"}, {"Start_Address", "0"}}, "display  x:0", "display x:0"},
               {"on writes", {{"Memory_Space", "y"}, {"Start_Address", "$2"}, {"End_Address", "$4"}, {"Display", "Write"}}, "display w y:$2..$4", nullptr},
               {"never", {{"Memory_Space", "x"}, {"Start_Address", "$1"}, {"Display", "Never"}}, "display off x:$1", nullptr}});
}

TEST_F(FileDialogs, WhereCountsFramesAndKeepsItsCountDecimal)
{
    kit_window *w = open(gui_open_where_dialog, "Where");
    EXPECT_EQ(kit_int(kit_find(w, "Count")), 0) << "no call stack";
    apply(w, {"Frames", "Outermost"});
    // Outermost puts a minus sign before the count and Innermost a plus sign; All has no sign but
    // keeps the count from the field, so 12 stays in the line.
    apply(w, {"Count", "2"});
    ok(w);
    // Without a call stack every count is accepted and prints nothing.
    EXPECT_STREQ(cmd_history[0], "where -`2");
    apply(w, {"Frames", "Innermost"});
    apply(w, {"Count", "12"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "where +`12");
    apply(w, {"Frames", "All"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "where `12");
    // The mark keeps 10 ten under a hexadecimal default radix.
    run("radix h");
    ASSERT_NE(cmd_dispatch("where -`10"), nullptr);
    // The parsed count is compared in its low 24 bits: -10 gives 0xfffff6, whereas a 10 read as
    // hexadecimal would be -16 and give 0xfffff0.
    EXPECT_EQ(cmd_tok->values[2].first & 0xffffff, uint32_t(-10) & 0xffffff);
}

TEST_F(FileDialogs, DispRegRunsALinePerRowAndListsWhatTheRegisterWindowShows)
{
    kit_window *w = open(gui_open_disp_reg_dialog, "Disp_Reg");
    std::vector<std::string> listed = rows(w, "Regs/Registers");
    EXPECT_EQ(listed, gui_dialog_register_rows());
    // Hidden rows never show; suffixed groups show with their suffix.
    bool suffixed = false;
    // Works out each register's displayed name from the type's tables, adding the group's suffix
    // if it has one, and requires that it is listed exactly when the hidden attribute is not set.
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        const reg_group &group = cur_dev_type->groups[g];
        for (uint32_t r = 0; group.ops && r < group.ops->reg_count; r++) {
            std::string name = std::string(group.ops->reg_table[r].name) + (group.suffix ? group.suffix : "");
            bool shown = std::find(listed.begin(), listed.end(), name) != listed.end();
            EXPECT_EQ(shown, !(group.ops->reg_table[r].attrs & per_attr_hidden)) << name;
            suffixed |= shown && group.suffix;
        }
    }
    // Makes sure that at least one suffixed name was really met; without one, the loop would not
    // have tested the suffix.
    EXPECT_TRUE(suffixed);
    for (const char *mode : {"Display/Read", "Display/Write", "Display/Read_Write"})
        EXPECT_TRUE(enabled(w, mode)) << mode;

    // Three selected rows give three commands in the order of the list, all with the same display
    // mode.
    apply(w, {"Regs/Registers", "r0|r1|tcr0"});
    apply(w, {"Display", "Write"});
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"display w r0", "display w r1", "display w tcr0"}));
    EXPECT_EQ(kit_list_selected(kit_find(w, "Regs/Registers")).size(), 3u) << "the list is not rebuilt";
}

TEST_F(FileDialogs, ChoicesThatEnableOtherItems)
{
    kit_window *w = open(gui_open_list_file_dialog, "List_File");
    EXPECT_FALSE(enabled(w, "Address")) << "the opening member is Current";
    apply(w, {"List", "Addr"});
    EXPECT_TRUE(enabled(w, "Address"));
    apply(w, {"Address/Address", "p:$50"});
    ok(w);
    // No source: the command answers, the line is the one built.
    const char *line = "list \"p:$50\"";
    // Whether this session accepts the line is left open. If it does, the line must be the newest
    // in the history; if not, the command's own message must have reached gui_last_error.
    if (cmd_dispatch(line))
        EXPECT_STREQ(cmd_history[0], line);
    else
        EXPECT_STREQ(gui_last_error, cmd_error_msg);
    apply(w, {"List", "Previous"});
    EXPECT_FALSE(enabled(w, "Address"));

    w = open(gui_open_evaluate_dialog, "Evaluate");
    EXPECT_TRUE(enabled(w, "Radix/Fractional"));
    EXPECT_FALSE(enabled(w, "Radix/Floating_Point"));
}

TEST_F(FileDialogs, ALongFileNameIsRefusedWhole)
{
    kit_window *w = open(gui_open_output_open_dialog, "Output_Open");
    // The name alone would fit, but "output #`1  " takes 12 characters and "$1" and the two quotes
    // 4 more, which already makes 256, one over the limit.
    std::string name(240, 'f');
    apply(w, {"Mem/Address", "$1"});
    apply(w, {"File_Name/File_Name", name.c_str()});
    ok(w);
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
    // The line is not cut to fit and then run: nothing reaches the history, and the field keeps
    // the full name so that the user can shorten it.
    EXPECT_STREQ(cmd_history[0], "");
    EXPECT_EQ(kit_text(kit_find(w, "File_Name/File_Name")), name);
}

} // namespace
