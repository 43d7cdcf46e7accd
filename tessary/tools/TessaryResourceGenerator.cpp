// Build-time generator of libtessary's embedded resources.
//
//   tessary_resgen OUTPUT.cpp TEMPLATE.html.in FLASH_PLAYER_CAB MOVIE102 MOVIE103 MOVIE107
//
// Writes a C++ source holding the three viewer movies ("SWF" 102, 103, 107)
// and the HTML template ("DATA" 105) as byte arrays. The movies are the
// flip-book movie of movie/, compiled once for each export; each must be in
// the compressed form ("CWS"), version 9, with the stage size and frame rate
// its export is known by, or nothing is written. The template is read as one
// line per template line, the Flash Player cabinet address is filled in, and
// the lines are joined with CR LF (none after the last one).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

constexpr int kTemplateLines = 52;

struct MovieSpec {
    int id;
    int widthPx;
    int heightPx;
    int framesPerSecond;
};

// The three variants: the full viewer, the compact one and the free one.
const MovieSpec theMovies[] = {
    {102, 700, 400, 30},
    {103, 550, 400, 12},
    {107, 700, 400, 30},
};

// The header fields a player reads first: signature, version, stage size in
// pixels and frame rate. The stage rectangle and the rate sit in the
// compressed part of a "CWS" movie.
struct MovieHeader {
    std::string signature;
    int version = 0;
    int widthPx = 0;
    int heightPx = 0;
    double framesPerSecond = 0;
    bool lengthMatches = false;
};

MovieHeader ReadHeader(const std::vector<uint8_t> &swf)
{
    MovieHeader h;
    if (swf.size() < 8)
        return h;
    h.signature.assign(swf.begin(), swf.begin() + 3);
    h.version = swf[3];
    const uint32_t length = swf[4] | swf[5] << 8 | swf[6] << 16 | static_cast<uint32_t>(swf[7]) << 24;
    if (h.signature != "CWS" || length < 8 + 8)
        return h;
    std::vector<uint8_t> body(length - 8);
    uLongf size = static_cast<uLongf>(body.size());
    if (uncompress(body.data(), &size, swf.data() + 8, static_cast<uLong>(swf.size() - 8)) != Z_OK)
        return h;
    h.lengthMatches = size == body.size();
    size_t bit = 0;
    auto get = [&](int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++bit)
            value = (value << 1) | ((body.at(bit / 8) >> (7 - bit % 8)) & 1u);
        return value;
    };
    const int n = static_cast<int>(get(5));
    const uint32_t xMin = get(n), xMax = get(n), yMin = get(n), yMax = get(n);
    h.widthPx = static_cast<int>((xMax - xMin) / 20);
    h.heightPx = static_cast<int>((yMax - yMin) / 20);
    const size_t at = (bit + 7) / 8;
    h.framesPerSecond = body.at(at + 1) + body.at(at) / 256.0;
    return h;
}

// Reads a compiled movie and checks it has the header its export is known by.
bool ReadMovie(const char *path, const MovieSpec &movie, std::vector<uint8_t> *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessary_resgen: cannot read %s\n", path);
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const MovieHeader h = ReadHeader(*out);
    if (h.signature != "CWS" || h.version != 9 || !h.lengthMatches || h.widthPx != movie.widthPx
        || h.heightPx != movie.heightPx || h.framesPerSecond != movie.framesPerSecond) {
        std::fprintf(stderr,
                     "tessary_resgen: %s is no compressed version 9 movie of %d x %d at %d frames/s\n",
                     path, movie.widthPx, movie.heightPx, movie.framesPerSecond);
        return false;
    }
    return true;
}

bool ReadTemplate(const char *path, const std::string &cab, std::vector<uint8_t> *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessary_resgen: cannot read %s\n", path);
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() != kTemplateLines) {
        std::fprintf(stderr, "tessary_resgen: %s has %zu lines, the template needs %d\n", path,
                     lines.size(), kTemplateLines);
        return false;
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string marker = "@FLASH_PLAYER_CAB@";
        if (const size_t at = lines[i].find(marker); at != std::string::npos)
            lines[i].replace(at, marker.size(), cab);
        text += lines[i];
        if (i + 1 < lines.size())
            text += "\r\n";
    }
    out->assign(text.begin(), text.end());
    return true;
}

// The address lands inside a quoted script string and an HTML attribute.
bool IsSafeAddress(const std::string &address)
{
    if (address.empty())
        return false;
    for (unsigned char c : address) {
        if (c <= ' ' || c >= 0x7F || c == '\'' || c == '"' || c == '<' || c == '>' || c == '\\'
            || c == '#')
            return false;
    }
    return true;
}

void WriteArray(std::ostream &out, const std::string &name, const std::vector<uint8_t> &bytes)
{
    out << "const unsigned char " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        out << ' ' << static_cast<int>(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: tessary_resgen OUTPUT.cpp TEMPLATE.html.in FLASH_PLAYER_CAB "
                             "MOVIE102 MOVIE103 MOVIE107\n");
        return 2;
    }
    const std::string cab = argv[3];
    if (!IsSafeAddress(cab)) {
        std::fprintf(stderr, "tessary_resgen: unusable Flash Player address \"%s\"\n", cab.c_str());
        return 1;
    }
    std::vector<uint8_t> html;
    if (!ReadTemplate(argv[2], cab, &html))
        return 1;

    std::ostringstream out;
    out << "// Generated by tessary_resgen; do not edit.\n"
           "#include \"tessary/TessaryResources.h\"\n\n"
           "namespace {\n\n";
    for (size_t i = 0; i < std::size(theMovies); ++i) {
        const MovieSpec &movie = theMovies[i];
        std::vector<uint8_t> swf;
        if (!ReadMovie(argv[4 + i], movie, &swf))
            return 1;
        WriteArray(out, "kMovie" + std::to_string(movie.id), swf);
    }
    WriteArray(out, "kHtmlTemplate", html);
    out << "} // namespace\n\n"
           "const TessaryEmbeddedResource kTessaryEmbedded[] = {\n";
    for (const MovieSpec &movie : theMovies)
        out << "    {\"SWF\", " << movie.id << ", {kMovie" << movie.id << ", sizeof kMovie"
            << movie.id << "}},\n";
    out << "    {\"DATA\", 105, {kHtmlTemplate, sizeof kHtmlTemplate}},\n"
           "};\n"
           "const size_t kTessaryEmbeddedCount = sizeof kTessaryEmbedded / sizeof kTessaryEmbedded[0];\n";

    const std::string text = out.str();
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
        std::fprintf(stderr, "tessary_resgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
