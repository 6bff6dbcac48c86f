#pragma once
// A date known perhaps only to the year or to the month (publication, purchase). The year is an entry
// of the collection's Year pick list, so years group and count like any other pick-list value.

#include <QString>

class TLookupItem;
class TLookupList;
class TValueReader;
class TValueWriter;
struct _xmlNode;
typedef struct _xmlNode xmlNode;

class TPartialDate {
public:
    TLookupItem* Year = nullptr;  // an entry of the collection's Year list, not owned
    qint32 Month = 0;             // 1 to 12; 0 for none
    qint32 Day = 0;               // 1 to 31; 0 for none

    void Clear();
    void AssignTo(TPartialDate& other) const;
    bool IsEqual(const TPartialDate& other) const;
    bool IsEmpty() const;
    bool IsComplete() const;
    bool IsValid() const;
    // The day number of the date, missing parts counting as 1; today when there is no such date.
    double AsDate() const;
    QString GetText() const;

    // The file record: year entry ID (-1 for none), month, day.
    void Write(TValueWriter& writer) const;
    // `years` is the Year list of the collection the date belongs to: years are found and made there.
    void Read(TValueReader& reader, TLookupList& years);
    void WriteXML(xmlNode* node) const;
    void ReadXML(xmlNode* node, bool overwrite, TLookupList& years);

private:
    QString YearText() const;
    int YearNumber(int fallback) const;
};
