-- What the catalog loads must survive beyond samples/orders.sql: awkward names in every place a
-- name goes, a table and a constraint name in two schemas, heaps, statistics, disabled and
-- hypothetical indexes, keys of several columns, keys that refer to their own table, views.
CREATE SCHEMA archive AUTHORIZATION dbo
GO

-- The same table name, and the same primary key name, in two schemas.
CREATE TABLE dbo.Items (
    ItemID int NOT NULL,
    Variant smallint NOT NULL,
    Title nvarchar(80) NOT NULL,
    ParentItemID int NULL,
    ParentVariant smallint NULL,
    Weight decimal(9, 2) NULL,
    CONSTRAINT PK_Items PRIMARY KEY CLUSTERED (ItemID, Variant),
    CONSTRAINT UQ_Items_Title UNIQUE (Title),
    -- Two columns that refer to the table's own key.
    CONSTRAINT FK_Items_Parent FOREIGN KEY (ParentItemID, ParentVariant)
        REFERENCES dbo.Items (ItemID, Variant),
    CONSTRAINT CK_Items_Weight CHECK (Weight >= 0)
)
GO

CREATE TABLE archive.Items (
    ItemID int NOT NULL,
    Variant smallint NOT NULL,
    ArchivedOn date NOT NULL,
    CONSTRAINT PK_Items PRIMARY KEY NONCLUSTERED (Variant, ItemID),
    CONSTRAINT FK_Items_Live FOREIGN KEY (ItemID, Variant) REFERENCES dbo.Items (ItemID, Variant)
)
GO

-- Quotes, brackets, dots, blanks and letters beyond ASCII in table, column, key and index names.
CREATE TABLE dbo.[Quote'd "Table"] (
    [It's] int NOT NULL CONSTRAINT [PK_Quote'd] PRIMARY KEY,
    [Say "Hi"] nvarchar(20) NULL
)
GO

CREATE TABLE dbo.[Bracket]]ed [Table]]] (
    [Key]]] int NOT NULL CONSTRAINT [PK_Bracket]]ed] PRIMARY KEY NONCLUSTERED,
    [Quote'dID] int NULL CONSTRAINT [FK_Bracket]]ed_Quote'd] REFERENCES dbo.[Quote'd "Table"] ([It's])
)
GO

CREATE TABLE dbo.[Dotted.Name.Table] (
    [Col.One] int NOT NULL CONSTRAINT [PK_Dotted.Name] PRIMARY KEY,
    [Col Two] nvarchar(10) NULL
)
GO

CREATE INDEX [IX Dotted.Name two] ON dbo.[Dotted.Name.Table] ([Col Two] DESC, [Col.One])
GO

CREATE TABLE dbo.[Größe Ωmega] (
    [Schlüssel] int NOT NULL CONSTRAINT [PK_Größe Ωmega] PRIMARY KEY,
    [Μέγεθος] nvarchar(20) NULL,
    [ItemID] int NULL,
    [Variant] smallint NULL,
    CONSTRAINT [FK_Größe_Items] FOREIGN KEY ([ItemID], [Variant]) REFERENCES dbo.Items (ItemID, Variant)
)
GO

CREATE INDEX [IX_Größe_Μέγεθος] ON dbo.[Größe Ωmega] ([Μέγεθος])
GO

-- Heaps: one without any index, one whose key is nonclustered.
CREATE TABLE dbo.Staging (
    LoadedAt datetime NOT NULL,
    Payload nvarchar(max) NULL
)
GO

CREATE TABLE dbo.Readings (
    ReadingID int NOT NULL CONSTRAINT PK_Readings PRIMARY KEY NONCLUSTERED,
    SensorCode varchar(12) NOT NULL,
    TakenAt datetime2 NOT NULL,
    Value float NULL,
    Note nvarchar(200) NULL,
    ItemID int NULL,
    Variant smallint NULL,
    CONSTRAINT FK_Readings_Items FOREIGN KEY (ItemID, Variant) REFERENCES dbo.Items (ItemID, Variant)
)
GO

-- Included columns listed in another order than the table's.
CREATE INDEX IX_Readings_Sensor ON dbo.Readings (SensorCode, TakenAt DESC) INCLUDE (Note, Value)
GO

CREATE UNIQUE INDEX UX_Readings_Taken ON dbo.Readings (TakenAt, SensorCode)
GO

-- Statistics, a disabled index and a hypothetical one (as the tuning advisor leaves them).
CREATE STATISTICS ST_Readings_Value ON dbo.Readings (Value, TakenAt)
GO

CREATE INDEX IX_Readings_Value ON dbo.Readings (Value)
GO

ALTER INDEX IX_Readings_Value ON dbo.Readings DISABLE
GO

CREATE NONCLUSTERED INDEX [_dta_index_Readings_Note] ON dbo.Readings (Note) WITH STATISTICS_ONLY = -1
GO

-- An index named like a primary key elsewhere.
CREATE UNIQUE INDEX PK_Items ON dbo.Staging (LoadedAt)
GO

-- Keys that refer to a unique constraint rather than the primary key, and a table that is
-- referred to by itself and by others.
CREATE TABLE archive.Labels (
    LabelID int NOT NULL CONSTRAINT PK_Labels PRIMARY KEY,
    Title nvarchar(80) NOT NULL CONSTRAINT FK_Labels_ItemTitle REFERENCES dbo.Items (Title),
    ParentLabelID int NULL CONSTRAINT FK_Labels_Parent REFERENCES archive.Labels (LabelID)
)
GO

CREATE VIEW dbo.ItemTitles
AS
SELECT i.ItemID, i.Variant, i.Title FROM dbo.Items AS i
GO

-- A view of the same name as a table in the other schema.
CREATE VIEW archive.Staging
AS
SELECT a.ItemID, a.ArchivedOn FROM archive.Items AS a
GO
