// Build tool: a Hershey font (.jhf, the public-domain single-stroke glyphs of Debian's
// hershey-fonts-data) written as a stroke font of the FontSyst folder (.fnc). The glyphs stand
// for the codes 32 on, in file order; Y is turned upward with the baseline at 0 and every
// character starts at X 0.
//
// Usage: hershey2fnc input.jhf output.fnc
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hershey2fnc input.jhf output.fnc\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hershey2fnc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // A glyph's coordinates may run over several lines: join each record's lines.
    std::vector<std::string> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 8 && !records.empty()) {
            const std::string& last = records.back();
            const int count = std::atoi(last.substr(5, 3).c_str());
            if (static_cast<int>(last.size()) < 8 + 2 * count) {
                records.back() += line;
                continue;
            }
        }
        if (line.size() >= 10)
            records.push_back(line);
    }
    const int baseline = 9, capTop = -12;
    std::ostringstream out;
    out << "height = " << (baseline - capTop) << "\n";
    out << "width = 16\n";
    out << "gap = 3\n";
    out << "height gap = 11\n";
    int code = 32;
    for (const std::string& r : records) {
        if (code > 255)
            break;
        const int count = std::atoi(r.substr(5, 3).c_str());
        if (count < 1 || static_cast<int>(r.size()) < 8 + 2 * count) {
            ++code;
            continue;
        }
        const int left = r[8] - 'R', right = r[9] - 'R';
        // "[" code and width; a code that would end the character list is skipped.
        if (code != ' ' && code != '[') {
            out << "[" << static_cast<char>(code) << " " << (right - left) << "\n";
            bool down = false;
            int px = 0, py = 0;
            for (int k = 1; k < count; ++k) {
                const char a = r[8 + 2 * k], b = r[9 + 2 * k];
                if (a == ' ' && b == 'R') {
                    down = false;
                    continue;
                }
                const int x = (a - 'R') - left, y = baseline - (b - 'R');
                if (down)
                    out << "L" << px << "," << py << "," << x << "," << y << "\n";
                px = x;
                py = y;
                down = true;
            }
        }
        ++code;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
