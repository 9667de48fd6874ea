// Named view directions: an Orientation is a direction in which the camera looks, with a name; Orientations
// is the process-wide list of the six built-in ones and the user's own, which live in the host desktop's
// settings store. The orientations dialog shows the list and turns views to its entries.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/zorvik/AString.h"
#include "platform/zorvik/Streamio.h"

class Orientation : public io::CStreamio_object {
public:
    // The length is kept with the direction.
    Orientation(const AString& name, float x, float y, float z, bool isDefault);
    // Azimuth in the x-y plane from +x towards +y, elevation from that plane towards +z, in degrees, each
    // first brought into (-180, 180]. The direction has length 1; an angle that is not finite gives no
    // direction at all (length 0), which no list accepts.
    Orientation(const AString& name, double azimuth, double elevation, bool isDefault);
    Orientation(const Orientation& other);
    Orientation& operator=(const Orientation& other);
    ~Orientation() override;

    // The stream form is the name and x, y, z; what is read is always a user orientation.
    void ReadFromStream(io::CAbstract_istream& in) override;
    void WriteToStream(io::CAbstract_ostream& out) const override;

    // The same name ignoring case, or directions less than half a degree apart.
    bool IsSame(const Orientation& other) const;
    // The list's order: user orientations by name (character codes, case-sensitive), then the defaults in
    // the order they were added. Orientations that are the same are not less than each other.
    bool operator<(const Orientation& other) const;

    AString GetName() const { return m_name; }
    AString GetXText() const;
    AString GetYText() const;
    AString GetZText() const;
    // Azimuth and elevation in degrees.
    void GetAngleTexts(AString& azimuth, AString& elevation) const;

    const float* GetDirection() const { return m_direction; }
    bool IsDefault() const { return m_isDefault; }
    float GetLength() const { return m_length; }
    // All three components are numbers.
    bool IsFinite() const;

    // Brings an angle in degrees into (-180, 180]; a value that is not finite comes back as it is.
    static double NormalizeAngle(double degrees);

private:
    void ComputeLength();

    AString m_name;
    float m_direction[3] = {0, 0, 0};
    bool m_isDefault = false;
    float m_length = 0;
};

class Orientations {
public:
    // The list, built on first use from the defaults and the user orientations of the desktop's store.
    static Orientations& GetInstance();
    // Tests only: the next GetInstance builds the list anew, as a new process would.
    static void ResetForTests();

    // The entry of that name ignoring case (defaults too), null when there is none.
    const Orientation* FindByName(const AString& name) const;
    // The first entry in list order less than half a degree from the direction, null when there is none.
    const Orientation* FindByDirection(float x, float y, float z) const;
    // Adds a user orientation and saves the user orientations; false, with the text to show in message,
    // when the name or the direction is taken or the direction is too short.
    bool AddOrientation(const AString& name, float x, float y, float z, AString& message);
    // Removes the user orientations of that name ignoring case and saves; a default is refused. A name
    // that is not in the list removes nothing and answers true.
    bool RemoveOrientation(const AString& name, AString& message);
    // Gives the user orientation of that name a new direction where it stands and saves once; false, with
    // the text to show, leaves the entry and the store as they were (a default, no such entry, a direction
    // that is too short or within half a degree of another entry).
    bool ReplaceOrientation(const AString& name, float x, float y, float z, AString& message);
    bool IsLongEnough(const Orientation& orientation) const { return m_minLength < orientation.GetLength(); }

    std::size_t size() const { return m_list.size(); }
    const Orientation& operator[](std::size_t i) const { return m_list[i]; }
    std::vector<Orientation>::const_iterator begin() const { return m_list.begin(); }
    std::vector<Orientation>::const_iterator end() const { return m_list.end(); }

    void AddDefaultOrientations();
    void LoadUserOrientations();
    void SaveUserOrientations() const;

    // A new direction must be longer than this; the orientations dialog sets it from its view's size.
    float m_minLength = 1e-20f;

    // The most user orientations read from the store, whatever count it holds.
    static constexpr int kMaxStoredOrientations = 1000;

private:
    Orientations() = default;
    // Where the orientation goes in list order.
    std::size_t InsertPosition(const Orientation& orientation) const;
    // Whether the orientation would be a second entry: a name taken ignoring case, or a direction within
    // half a degree of an entry.
    bool IsTaken(const Orientation& orientation, const Orientation* except = nullptr) const;

    std::vector<Orientation> m_list;
};
