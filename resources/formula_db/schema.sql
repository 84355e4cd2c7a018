-- Schema of the formula database. Column names are read by the program exactly as spelled
-- (Diamter and InnerDiamter included).
CREATE TABLE storm (
    id INTEGER PRIMARY KEY,
    province TEXT,
    city TEXT,
    hide TEXT,
    prior INTEGER,
    type INTEGER,
    a1 TEXT,
    c TEXT,
    a1c TEXT,
    b TEXT,
    n TEXT,
    area TEXT,
    source TEXT,
    title TEXT,
    condition TEXT
);
CREATE INDEX storm_city ON storm (province, city);

CREATE TABLE autocity (
    city TEXT,
    province TEXT,
    calc_type INTEGER,
    autocityid INTEGER
);

CREATE TABLE substorm (
    autocityid INTEGER,
    repeatyear INTEGER,
    stormtime INTEGER,
    type INTEGER,
    storm REAL
);
CREATE INDEX substorm_key ON substorm (autocityid, repeatyear, stormtime);

CREATE TABLE pipe (
    PipeName TEXT,
    PipeType TEXT,
    Diamter TEXT,
    InnerDiamter TEXT,
    Prefix TEXT,
    CrudeRadio REAL
);

CREATE TABLE Table_G (
    pipename TEXT,
    flow REAL,
    diameter TEXT,
    pre TEXT
);

CREATE TABLE options (
    value TEXT
);
