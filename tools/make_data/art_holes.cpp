// The sample holes: every hole source in the holes folder compiled into its map and tile sheet.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "families.h"
#include "hole_compiler.h"
#include "hole_source.h"

bool add_hole_art(package_writer& package, const make_context& context)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(context.holes_dir, error))
        if (e.path().extension() == ".hole")
            files.push_back(e.path());
    if (error) {
        std::fprintf(stderr, "make_data: cannot read the hole sources in %s\n", context.holes_dir.c_str());
        return false;
    }
    std::sort(files.begin(), files.end());

    // Each hole's sheet takes about a second to trace, so the holes are compiled on every core;
    // they are added to the package in name order afterwards, which keeps the output identical.
    struct result {
        compiled_hole hole;
        std::string message;
        bool compiled = false;
    };
    std::vector<result> results(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            std::ifstream in(files[i], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            hole_source source;
            results[i].compiled = in && parse_hole_source(files[i].string(), text.str(), source, results[i].message) &&
                                  compile_hole(source, files[i].stem().string(), results[i].hole, results[i].message);
        }
    };
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    bool ok = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].stem().string();
        result& r = results[i];
        if (!r.compiled) {
            std::fprintf(stderr, "%s\n", r.message.empty() ? (files[i].string() + ": cannot read").c_str() : r.message.c_str());
            ok = false;
            continue;
        }
        const std::string& map = r.hole.map_text;
        if (!package.add(name + ".txt", byte_buffer(map.begin(), map.end())) ||
            !add_png(package, r.hole.sheet_name, true, r.hole.sheet_png)) {
            std::fprintf(stderr, "make_data: cannot add the hole %s\n", name.c_str());
            ok = false;
        }
    }
    return ok;
}
