/*
 * Builds the three tables the program ships with, one text per row, in the order the texts are
 * listed. A single helper turns a list of texts and a lambda naming the record's text field into a
 * table, so each public function only supplies its texts and that field. The generator writes
 * these tables to files, and the tests compare the committed files with them.
 */
#include "device/seed/SeedTables.h"

#include <initializer_list>

namespace {

// Each text becomes one default-constructed record with only the chosen field set, appended in
// list order; an empty list gives an empty table. The field lambda returns a reference so that the
// assignment reaches the record itself.
template <class T, class F> CRecordTable<T> Rows(std::initializer_list<const char16_t*> texts, F field) {
    CRecordTable<T> table;
    for (const char16_t* text : texts) {
        T record;
        field(record) = text;
        table.Append(record);
    }
    return table;
}

}  // namespace

CRecordTable<TMeasure> ShippedMeasures() {
    return Rows<TMeasure>({u"tablets", u"drops", u"ml.", u"spray", u"gel", u"ampules", u"cream",
                           u"unguent", u"spoonful", u"teaspoons", u"grams", u"suppository",
                           u"vaccine", u"lozenges", u"sachets"},
                          [](TMeasure& r) -> std::u16string& { return r.name; });
}

CRecordTable<TTemperatureType> ShippedTemperatureTypes() {
    return Rows<TTemperatureType>({u"basal (rectally)", u"in the ear", u"armpit (axillary)",
                                   u"oral", u"on the brow (strip)"},
                                  [](TTemperatureType& r) -> std::u16string& { return r.type; });
}

CRecordTable<TDoctorType> ShippedDoctorTypes() {
    return Rows<TDoctorType>(
        {u"Other", u"Clinical genetics", u"Addiction psychiatry", u"Adolescent medicine",
         u"Allergy & immunology", u"Obstetrics", u"Gynecology", u"Radiology", u"Surgery",
         u"Urology", u"Psychiatry", u"Plastic surgery", u"Physical Medicine & Rehabilitation",
         u"Pediatrics", u"Otolaryngology", u"Orthopedics", u"Ophthalmology", u"Oncology",
         u"Neurology", u"Nephrology", u"Internal medicine", u"Infectious disease", u"Geriatrics",
         u"General practice", u"Gastroenterology", u"Endocrinology", u"Dermatology",
         u"Cardiology", u"Anesthesiology", u"Hematology", u"Maternal & fetal medicine",
         u"Neonatal-perinatal medicine", u"Pulmonary disease", u"Sports medicine", u"Dentist"},
        [](TDoctorType& r) -> std::u16string& { return r.name; });
}
