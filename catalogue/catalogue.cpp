#include "catalogue/catalogue.h"

#include "catalogue/sectionlookup.h"

void Catalogue::loadNames()
{
    m_names.load(namesFile);
}

void Catalogue::loadFiles()
{
    m_files.load(filesFile);
}

void Catalogue::append(const QByteArray &name, const QByteArray &file)
{
    m_names.append(name);
    m_files.append(file);
}

void Catalogue::save() const
{
    m_names.save(namesFile);
    m_files.save(filesFile);
}

void Catalogue::choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const
{
    chooseSection(m_names, m_files, text, load);
}
