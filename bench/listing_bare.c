/* The entry listing's baseline: a plain C program that runs the listing's query on a company
 * file and writes the same spool the program writes, line for line and byte for byte, with
 * SQLite's C API and stdio. listing_bench runs it beside the program and compares the files.
 *
 * listing_bare FILE FROM TO SPOOL COMPANY TITLE FOOTER_LEFT FOOTER_RIGHT DESCRIPTION_X
 * (dates as yyyy-mm-dd) prints the milliseconds taken and the peak resident memory in kB. */
#define _GNU_SOURCE
#include <sqlite3.h>
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The spool stream and the texts from the command line are shared by every writer below; main sets
   them before the first page. */
static FILE* out;
static const char* company;
static const char* title;
static const char* footerLeft;
static const char* footerRight;
/* Left edge of the description column in centimetres, as given on the command line. */
static float descriptionX;

/* Every spool line ends in CR LF; the unlocked put skips the stream's lock on each of the many
   calls. */
static void line(const char* text) {
    fputs_unlocked(text, out);
    fputs_unlocked("\r\n", out);
}

/* A position as the program writes it: twips in single precision, seven digits, decimal
 * comma. */
static void twips(float cm) {
    /* A listing writes the same few positions on every page: each is formatted once. */
    static float known[128];
    static char texts[128][32];
    static int count;
    /* A float multiply, so the value matches single-precision twips; 2.5 cm gives 1417.5. */
    const float value = cm * 567.0f;
    /* Values are compared exactly, since the same float argument always gives the same product. */
    for (int i = 0; i < count; ++i) {
        if (known[i] == value) {
            line(texts[i]);
            return;
        }
    }
    char buf[32];
    /* Seven significant digits with trailing zeros dropped, then the point becomes a comma: 1417.5
       is written 1417,5. */
    snprintf(buf, sizeof buf, "%.7g", (double)value);
    for (char* p = buf; *p; ++p)
        if (*p == '.')
            *p = ',';
    /* Once 128 positions are known, new ones are still written, but they are formatted again each
       time. */
    if (count < 128) {
        known[count] = value;
        memcpy(texts[count++], buf, sizeof buf);
    }
    line(buf);
}

/* Writes the font, size and bold flag, then y before x, then the command and the text, each on its
   own line. */
static void text(const char* command, float x, float y, const char* t, int size, int bold) {
    char buf[16];
    line("#fontname");
    line("Arial");
    line("#fontsize");
    snprintf(buf, sizeof buf, "%d", size);
    line(buf);
    line("#fontbold");
    snprintf(buf, sizeof buf, "%d", bold);
    line(buf);
    line("#y");
    twips(y);
    line("#x");
    twips(x);
    line(command);
    line(t);
}

/* The four coordinates follow the line command in the order x1, y1, x2, y2, closed by an empty
   line and a B line. */
static void rule(float x1, float y1, float x2, float y2) {
    line("#fill");
    line("1");
    line("#color");
    line("0");
    line("#line");
    twips(x1);
    twips(y1);
    twips(x2);
    twips(y2);
    line("");
    line("B");
}

/* An amount as "###,###,##0.00" writes it in Spanish: 1.234.567,89. */
static void amount(double value, char* buf) {
    /* Rounded to whole cents first, so the sign and both decimals come from one integer; a value
       that rounds to zero prints 0,00 with no sign. */
    long long cents = llround(value * 100.0);
    const int negative = cents < 0;
    if (negative)
        cents = -cents;
    char digits[32];
    int n = snprintf(digits, sizeof digits, "%lld", cents / 100);
    char* p = buf;
    if (negative)
        *p++ = '-';
    /* A dot goes before each digit that starts a group of three counted from the right: 123456789
       cents gives 1.234.567 and then ,89. */
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            *p++ = '.';
        *p++ = digits[i];
    }
    sprintf(p, ",%02lld", cents % 100);
}

enum { LastLine = 43 };
/* page is the number printed in the header; n is the next line on the current page. */
static int page, n;
static double rangeIncome, rangeExpense;

/* One entry of the day being gathered; description comes from strdup and is freed once written. */
struct Entry {
    char* description;
    double amount;
    int income;
};
/* The day's entries, grown by doubling from 64; dayText is their date as dd-mm-yyyy. */
static struct Entry* day;
static int dayCount, dayRoom;
static char dayText[16];

/* Lines are half a centimetre apart from 2.5 cm: n = 4 gives 4.5 cm. */
static float lineY(void) {
    return 2.5f + 0.5f * (float)n;
}

/* Resets n so the first entry sits under the headings; page must already hold the new number. */
static void startPage(void) {
    char header[512];
    line("#startpage");
    rule(2, 0.9f, 18, 0.91f);
    text("#txt_l", 2, 0.55f, title, 8, 0);
    snprintf(header, sizeof header, "%s P\xC3\xA1gina - %d", company, page);
    text("#txt_r", 18, 0.55f, header, 8, 0);
    text("#txt_l", 2, 1.5f, "Fecha", 14, -1);
    text("#txt_l", 5, 1.5f, "Concepto", 14, -1);
    text("#txt_l", 11, 1.5f, "Ingreso", 14, -1);
    text("#txt_l", 15, 1.5f, "Gasto", 14, -1);
    n = 0;
}

static void endPage(void) {
    rule(2, 26, 18, 26.01f);
    text("#txt_l", 2, 26.1f, footerLeft, 8, 0);
    text("#txt_r", 18, 26.1f, footerRight, 8, 0);
    line("#endpage");
}

/* The page number goes up before startPage, so the new header shows it; endPage does not use it. */
static void nextPage(void) {
    ++page;
    endPage();
    startPage();
}

/* Takes two lines: dashes under both amount columns on line n, then the label and both amounts on
   n + 1. */
static void total(const char* label, double income, double expense) {
    char buf[64];
    text("#txt_l", 11, lineY(), "---------------", 12, -1);
    text("#txt_l", 15, lineY(), "---------------", 12, -1);
    ++n;
    const float y = lineY();
    text("#txt_l", descriptionX, y, label, 12, -1);
    amount(income, buf);
    text("#txt_r", 13, y, buf, 12, -1);
    amount(expense, buf);
    text("#txt_r", 17, y, buf, 12, -1);
    ++n;
}

static void writeDay(void) {
    char buf[64];
    const int needed = dayCount + 2;
    /* A day that would pass LastLine moves to a fresh page if it fits on one, at most 44 lines; a
       longer day starts where it is. For n = 40 with three entries, 40 + 5 − 1 = 44 > 43, so a new
       page starts. */
    if (n > 0 && n + needed - 1 > LastLine && needed <= LastLine + 1)
        nextPage();
    double income = 0, expense = 0;
    for (int i = 0; i < dayCount; ++i) {
        /* Reached only by a day too long for one page. */
        if (n > LastLine)
            nextPage();
        if (day[i].income)
            income += day[i].amount;
        else
            expense += day[i].amount;
        const float y = lineY();
        text("#txt_l", 2, y, dayText, 8, 0);
        text("#txt_l", descriptionX, y, day[i].description, 8, 0);
        amount(day[i].amount, buf);
        text("#txt_r", day[i].income ? 13 : 17, y, buf, 8, 0);
        ++n;
        free(day[i].description);
    }
    dayCount = 0;
    /* The total needs lines n and n + 1, so it moves to a new page when n + 1 passes LastLine,
       even if its entries stay behind. */
    if (n + 1 > LastLine)
        nextPage();
    snprintf(buf, sizeof buf, "Total fecha %s", dayText);
    total(buf, income, expense);
    rangeIncome += income;
    rangeExpense += expense;
    /* A blank line follows each total, so a day takes its entries plus three lines. */
    ++n;
}

int main(int argc, char** argv) {
    if (argc != 10) {
        fprintf(stderr, "listing_bare FILE FROM TO SPOOL COMPANY TITLE FOOTER_LEFT FOOTER_RIGHT X\n");
        return 2;
    }
    company = argv[5];
    title = argv[6];
    footerLeft = argv[7];
    footerRight = argv[8];
    descriptionX = (float)atof(argv[9]);
    struct timespec t0, t1;
    /* The time covers opening, querying, writing and closing the spool. */
    clock_gettime(CLOCK_MONOTONIC, &t0);

    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK)
        return 1;
    remove(argv[4]);
    out = fopen(argv[4], "wb");
    if (!out)
        return 1;
    static char buffer[64 * 1024];
    /* A 64 KiB full buffer for the spool, flushed by fclose before the clock stops. */
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    sqlite3_stmt* rows = NULL;
    /* Dates are compared and sorted as yyyy-mm-dd text, the form in which the arguments are given. */
    if (sqlite3_prepare_v2(db,
                           "SELECT * FROM [apuntes] WHERE [fecha] >= ? AND [fecha] <= ? "
                           "ORDER BY [fecha]",
                           -1, &rows, NULL) != SQLITE_OK)
        return 1;
    sqlite3_bind_text(rows, 1, argv[2], -1, SQLITE_STATIC);
    sqlite3_bind_text(rows, 2, argv[3], -1, SQLITE_STATIC);
    char date[16] = "";
    long long listed = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const char* iso = (const char*)sqlite3_column_text(rows, 1);
        /* Later rows flush the gathered day when the date changes, before dayText is overwritten,
           so each total carries its own date. */
        if (page == 0) {
            page = 1;
            startPage();
        } else if (strncmp(iso, date, 10) != 0) {
            writeDay();
        }
        if (strncmp(iso, date, 10) != 0) {
            memcpy(date, iso, 10);
            date[10] = 0;
            /* yyyy-mm-dd becomes dd-mm-yyyy: 2010-03-07 gives 07-03-2010. */
            snprintf(dayText, sizeof dayText, "%.2s-%.2s-%.4s", iso + 8, iso + 5, iso);
        }
        if (dayCount == dayRoom) {
            dayRoom = dayRoom ? dayRoom * 2 : 64;
            day = realloc(day, sizeof *day * (size_t)dayRoom);
        }
        const char* description = (const char*)sqlite3_column_text(rows, 3);
        day[dayCount].description = strdup(description ? description : "");
        day[dayCount].amount = sqlite3_column_double(rows, 5);
        const char* kind = (const char*)sqlite3_column_text(rows, 6);
        day[dayCount].income = kind && kind[0] == 'I';
        ++dayCount;
        ++listed;
    }
    sqlite3_finalize(rows);
    /* With no rows the spool stays empty, with no page and no totals. */
    if (listed > 0) {
        writeDay();
        if (n + 1 > LastLine)
            nextPage();
        total("Total del periodo", rangeIncome, rangeExpense);
        endPage();
    }
    fclose(out);
    sqlite3_close(db);
    free(day);

    clock_gettime(CLOCK_MONOTONIC, &t1);
    /* The peak of this program alone: getrusage() would start at its parent's. */
    long peak = 0;
    char status[256];
    /* The number after VmHWM:, in kB; peak stays 0 if the file cannot be read. */
    FILE* in = fopen("/proc/self/status", "r");
    while (in && fgets(status, sizeof status, in))
        if (strncmp(status, "VmHWM:", 6) == 0)
            peak = atol(status + 6);
    if (in)
        fclose(in);
    /* Milliseconds, peak kB and rows listed, tab-separated: the fields listing_bench reads back. */
    printf("%.1f\t%ld\t%lld\n", (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6,
           peak, listed);
    return 0;
}
