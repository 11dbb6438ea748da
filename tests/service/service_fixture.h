#pragma once
// A tiny installation for the service tools: the main directory's tables, one organisation
// directory with prescriptions and lines, and DATA with the fund master.
#include "core/store/session.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace wz::service::test {

using wz::test::TempDir;
namespace fs = std::filesystem;

inline void createForg(const std::string& dir) {
    store::Session::createTable(
        dir + "/forg.dbf",
        {{"SORSZAM", 'C', 6, 0}, {"DATUM", 'D', 8, 0}, {"ORVOS", 'C', 18, 0}, {"TAJ", 'C', 9, 0}});
    store::Session::createTable(dir + "/forgtet.dbf",
                                {{"SORSZAM", 'C', 6, 0}, {"CIKK", 'C', 9, 0}});
}

// Appends n prescriptions with one line each, in one transaction, numbered from `first`.
inline void addPrescriptions(const std::string& dir, int first, int n) {
    store::Session s;
    store::Table& f = s.open(dir + "/forg.dbf");
    store::Table& l = s.open(dir + "/forgtet.dbf");
    s.begin();
    for (int i = first; i < first + n; ++i) {
        std::string no = std::to_string(i);
        no = std::string(6 - no.size(), ' ') + no;
        f.appendBlank();
        f.replace("SORSZAM", no);
        f.replace("DATUM", store::Date(2025, 1, 15));
        l.appendBlank();
        l.replace("SORSZAM", no);
        l.replace("CIKK", std::string("123456789"));
    }
    s.commit();
}

inline uint32_t countOf(const std::string& file) {
    store::Session s;
    store::OpenOptions o;
    o.repairIndex = false;
    return s.open(file, o).recordCount();
}

// An organisation directory and DATA with every table the reindex works on.
struct ReindexInstallation {
    TempDir dir;
    std::string org = dir.mkdir("D123456");
    std::string data = dir.mkdir("DATA");
    ReindexInstallation() {
        store::Session::createTable(
            org + "/cikkek.dbf",
            {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}, {"ISOKOD", 'C', 13, 0}});
        createForg(org);
        addPrescriptions(org, 1, 2);
        store::Session::createTable(org + "/forghely.dbf",
                                    {{"FORGHELY", 'C', 6, 0}, {"FORGNEV", 'C', 30, 0}});
        store::Session::createTable(
            data + "/oep.dbf",
            {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}, {"ISOKOD", 'C', 13, 0}});
        store::Session::createTable(data + "/micikkek.dbf", {{"CIKK", 'C', 9, 0}});
    }
};

struct Installation {
    TempDir dir;
    std::string main = dir.mkdir("main");
    std::string org = dir.mkdir("main/D123456");
    std::string data = dir.mkdir("main/DATA");

    Installation() {
        store::Session::createTable(main + "/cegek.dbf",
                                    {{"GYFNEV", 'C', 40, 0}, {"TBKOD", 'C', 6, 0}});
        {
            store::Session s;
            store::Table& t = s.open(main + "/cegek.dbf");
            t.appendBlank();
            t.replace("GYFNEV", std::string("Minta Kft."));
            t.replace("TBKOD", std::string("123456"));
        }
        createForg(org);
        addPrescriptions(org, 1, 3);
        std::ofstream(org + "/f0001.txt") << "settlement file";
        std::ofstream(org + "/egyeb.log") << "not saved";
        store::Session::createTable(
            data + "/oep.dbf",
            {{"CIKK", 'C', 9, 0}, {"CIKKNEV", 'C', 30, 0}, {"ISOKOD", 'C', 13, 0}});
    }

    // Every file of the installation with its bytes, backups and staging left out.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(main)) {
            if (!e.is_regular_file()) continue;
            std::string rel = fs::relative(e.path(), main).string();
            if (rel.rfind("SZE", 0) == 0 || rel.rfind(".wz", 0) == 0) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // names compare as the store finds them: whatever their letter case
            for (char& c : rel) c = char(std::toupper(static_cast<unsigned char>(c)));
            out[rel] = s.str();
        }
        return out;
    }
};

} // namespace wz::service::test
